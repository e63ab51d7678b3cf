#pragma once

#include <optional>
#include <string>
#include <string_view>

// The text in a Windows code page (437, 850, 932, 65001, …), or nothing when
// the page cannot hold every character of it exactly.
std::optional<std::string> CodificarNaPagina(std::u16string_view texto, unsigned pagina);

#ifdef _WIN32
// The console's (OEM) code page: the one in which the command interpreter
// reads a script.
unsigned PaginaDeCodigoOem();
#endif
