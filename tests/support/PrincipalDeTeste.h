#pragma once

#include "Configuracao.h"
#include "HostHttps.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

// Each test program takes its single-instance lock in a folder of its own,
// so test programs running side by side never see each other.
#define TAVOLUNE_TEST_MAIN(Classe)                                                                                     \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        QTemporaryDir pastaDaTrava;                                                                                    \
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(pastaDaTrava.path()));                                            \
        QApplication aplicacao(argc, argv);                                                                            \
        Classe teste;                                                                                                  \
        return QTest::qExec(&teste, argc, argv);                                                                       \
    }

// A configuration that points every address at the local host and puts the
// "executable" in `pasta`, so downloads land there.
inline Configuracao ConfiguracaoDeTeste(const HostHttps &host, const QString &pasta, int tempoLimiteMs = 10000)
{
    Configuracao c;
    c.prefixoDownload = host.Url(QStringLiteral("/uc?export=download&id="));
    c.servidor = host.Url(QStringLiteral("/tavolune/"));
    c.arquivoCa = HostHttps::ArquivoCa();
    c.tempoLimiteMs = tempoLimiteMs;
    c.caminhoExecutavel = pasta + QStringLiteral("/Tavolune");
    return c;
}
