#pragma once

#include <QString>

// Full path of the running program's own file.
QString CaminhoDoExecutavel();

// The folder part of an executable path, ending in "/".
QString PastaDoExecutavel(const QString &caminhoExecutavel);

// The file-name part of an executable path, extension included.
QString NomeDoExecutavel(const QString &caminhoExecutavel);

// The executable name up to its first full stop, every character after the
// first made small ("Tavolune.exe" gives "Tavolune").
QString TituloDaAplicacao(const QString &nomeExecutavel);
