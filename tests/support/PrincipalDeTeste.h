#pragma once

#include "tests/support/ConfiguracaoDeTeste.h"
#include "tests/support/RelogioManual.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QtTest>

// For the tests of the window. Each test program takes its single-instance
// lock in a folder of its own, so test programs running side by side never
// see each other.
#define TAVOLUNE_TEST_MAIN(Classe)                                                                                                         \
    int main(int argc, char *argv[])                                                                                                       \
    {                                                                                                                                      \
        QTemporaryDir pastaDaTrava;                                                                                                        \
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(pastaDaTrava.path()));                                                                \
        QApplication aplicacao(argc, argv);                                                                                                \
        Classe teste;                                                                                                                      \
        return QTest::qExec(&teste, argc, argv);                                                                                           \
    }
