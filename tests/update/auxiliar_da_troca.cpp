// A helper of the swap tests, run as its own process:
//   auxiliar_da_troca segurar ARQUIVO MS
//     waits for ARQUIVO to appear, then holds it open for MS milliseconds, as
//     an antivirus scanning a new file or a program still ending does; on
//     Windows without delete sharing, so that it can be neither moved nor
//     replaced meanwhile. Prints "segurando" once it holds the file, and
//     writes "solto.txt" in its current folder just before it lets go.
//   auxiliar_da_troca
//     as the program that the update script starts: writes its own version
//     text into "iniciado.txt" in its current folder.
#include "update/Versao.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QThread>

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

int Segurar(const QString &caminho, int ms)
{
    while (!QFile::exists(caminho))
        QThread::msleep(5);
#ifdef _WIN32
    HANDLE arquivo = CreateFileW(reinterpret_cast<const wchar_t *>(caminho.utf16()), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
    if (arquivo == INVALID_HANDLE_VALUE)
        return 1;
#else
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return 1;
#endif
    std::puts("segurando");
    std::fflush(stdout);
    QThread::msleep(ms);
    QFile solto(QStringLiteral("solto.txt"));
    if (!solto.open(QIODevice::WriteOnly))
        return 1;
    solto.close();
#ifdef _WIN32
    CloseHandle(arquivo);
#endif
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication aplicacao(argc, argv);
    const QStringList args = aplicacao.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("segurar"))
        return Segurar(args[2], args[3].toInt());
    // Whole or not at all, so that the test never reads half of it.
    QSaveFile iniciado(QStringLiteral("iniciado.txt"));
    if (!iniciado.open(QIODevice::WriteOnly))
        return 1;
    iniciado.write(ObterVersaoAtual(QCoreApplication::applicationFilePath()).toUtf8());
    return iniciado.commit() ? 0 : 1;
}
