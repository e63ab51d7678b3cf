#pragma once

#include "catalogue/Catalogo.h"

#include <QStringList>

// A catalogue of entries "<category>-<line>", made as the update makes one:
// each run of entries of one category is read as that list file's body.
// An entry that names no category, or that the reading would not give back
// as it is, ends the test program.
ListaDeArquivos ListaDeEntradas(const QStringList &entradas);

// Every entry of the catalogue, in its order.
QStringList EntradasDe(const ListaDeArquivos &lista);
