#pragma once

#include <QString>

// Removes the file; true when none of that name is left.
bool ApagarArquivo(const QString &caminho);
