#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Real-looking catalogue lines ("file name;33-character identifier"), the same
// for the same seed. One line in a hundred names an "Asus X441UA" board.
QByteArray ListaDeArquivos(int linhas, unsigned semente);

// The catalogue and summary from the four list files' bodies, as the catalogue update builds them.
void ConstruirCatalogo(const QByteArray (&listas)[4], QStringList &catalogo, QStringList &resumo);
