#pragma once

#include "catalogue/Catalogo.h"

#include <QString>

#include <functional>

struct Servicos;

// The progress bar's value after the category with this index was added.
int ProgressoDaCategoria(qsizetype indice);

// "Erro ao baixar ID <id>: <status>"
QString MensagemDeFalhaDaLista(const QString &idDaLista, int status);

// Fetches the four list files at once, with a client of its own, and
// rebuilds the catalogue in place, adding each in the table's order as soon
// as it and the ones before it have arrived, so that whatever runs during
// `mostrarProgresso` sees the categories added so far, while the others keep
// arriving. A category answered with a status other than 200 is reported
// through the dialogs and skipped; an error of the client or of decoding
// leaves once the categories before it are kept.
void AtualizarCatalogo(const Servicos &servicos, Catalogo &catalogo, const QString &prefixoDownload,
                       const std::function<void(int progresso)> &mostrarProgresso);
