/*
 * Reads, writes and links files for the tests, reporting failure by a marker text, a failed check
 * or a returned message.
 */
#include "tests/support/ArquivosDeTeste.h"

#include <QFile>
#include <QTest>

#include <filesystem>

QByteArray Ler(const QString &caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray("(ausente)");
}

void Gravar(const QString &caminho, const QByteArray &dados)
{
    QFile arquivo(caminho);
    // On failure this returns from Gravar alone; the calling test goes on, already marked as
    // failed.
    QVERIFY2(arquivo.open(QIODevice::WriteOnly), qPrintable(caminho));
    QCOMPARE(arquivo.write(dados), dados.size());
}

std::optional<QString> Ligar(const QString &alvo, const QString &lugar, bool simbolica)
{
    // With an error_code the calls report failure here instead of throwing.
    std::error_code falhou;
    const std::filesystem::path origem(alvo.toStdU16String()), destino(lugar.toStdU16String());
    if (simbolica)
        std::filesystem::create_symlink(origem, destino, falhou);
    else
        std::filesystem::create_hard_link(origem, destino, falhou);
    if (!falhou)
        return std::nullopt;
    return QString::fromStdString(falhou.message());
}
