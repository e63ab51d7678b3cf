#pragma once

#include <QString>

// True for a file; a folder of that name does not count.
bool ArquivoExiste(const QString &caminho);

// Creates the folder with every missing parent; false when it cannot.
bool CriarPasta(const QString &caminho);
