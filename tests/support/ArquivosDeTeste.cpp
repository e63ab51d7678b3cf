/*
 * Reads and writes whole files for the tests, turning a failed read into a marker text and a
 * failed write into a test failure.
 */
#include "tests/support/ArquivosDeTeste.h"

#include <QFile>
#include <QTest>

QByteArray Ler(const QString &caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray("(ausente)");
}

void Gravar(const QString &caminho, const QByteArray &dados)
{
    QFile arquivo(caminho);
    QVERIFY2(arquivo.open(QIODevice::WriteOnly), qPrintable(caminho));
    QCOMPARE(arquivo.write(dados), dados.size());
}
