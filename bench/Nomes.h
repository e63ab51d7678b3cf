#pragma once

#include <QByteArray>
#include <QString>

// Real-looking catalogue lines ("file name;33-character identifier"), the same
// for the same seed. One line in a hundred names an "Asus X441UA" board.
QByteArray ListaDeArquivos(int linhas, unsigned semente);
