#pragma once

#include "catalogue/Catalogo.h"

#include <QString>

#include <functional>

class ClienteHttp;

// The progress bar's value after the category with this index was added.
int ProgressoDaCategoria(qsizetype indice);

// "Erro ao baixar ID <id>: <status>"
QString MensagemDeFalhaDaLista(const QString &idDaLista, int status);

// Fetches the four list files in order and rebuilds the catalogue in place,
// so that whatever runs during `aoProgredir` sees the categories added so
// far. A category answered with a status other than 200 is reported through
// `aoFalhar` and skipped; an error of the client or of decoding leaves at once,
// the categories before it kept.
void AtualizarCatalogo(Catalogo &catalogo, ClienteHttp &cliente, const QString &prefixoDownload,
                       const std::function<void(int progresso)> &aoProgredir, const std::function<void(const QString &mensagem)> &aoFalhar);
