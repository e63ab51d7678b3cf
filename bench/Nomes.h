#pragma once

#include "catalogue/Catalogo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class HostHttps;

// Real-looking catalogue lines ("file name;33-character identifier"), the same
// for the same seed: many brands, their series and model numbers, board codes,
// revisions, chips, words with accents and extensions, with blanks or "_".
QByteArray ListaDeExemplo(int linhas, unsigned semente);

using ListasDeArquivos = std::array<QByteArray, NumeroDeCategorias>;

// Serves the four list files from the host, each answer `atrasoMs` after its
// request; returns the download prefix that reaches them.
QString ServirListas(HostHttps &host, const ListasDeArquivos &listas, int atrasoMs = 0);

// The catalogue update itself, against the host that serves the lists.
void ConstruirCatalogo(const QString &prefixo, Catalogo &catalogo);
