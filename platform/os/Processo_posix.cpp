/*
 * Runs a command line through /bin/sh as a detached process. The file actions and attributes are
 * prepared first and take effect only in the child, so this program's own folder, descriptors and
 * signals do not change.
 */
#include "platform/os/Processo.h"

#include <QFile>
#include <QString>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>

extern char **environ;

bool IniciarProcessoOculto(const std::u16string &linhaDeComando, const std::u16string &pasta)
{
    const QByteArray linha = QFile::encodeName(QString::fromStdU16String(linhaDeComando));
    const QByteArray atual = QFile::encodeName(QString::fromStdU16String(pasta));

    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    // Gives the child valid standard descriptors that lead nowhere, so it neither reads this
    // program's input nor writes to its terminal.
    for (const int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&acoes, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&acoes, atual.constData());

    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    // Its own session: no terminal, and no signal meant for this program's
    // group reaches it. Signals start as a fresh program expects them.
    sigset_t nenhum;
    sigemptyset(&nenhum);
    sigset_t padrao;
    sigfillset(&padrao);
    // Blocked and ignored signals would otherwise pass through exec to the new program.
    posix_spawnattr_setsigmask(&atributos, &nenhum);
    posix_spawnattr_setsigdefault(&atributos, &padrao);
    // The mask and the default set above count only when their flags are given here.
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    char sh[] = "sh";
    char opcao[] = "-c";
    char *argumentos[] = {sh, opcao, const_cast<char *>(linha.constData()), nullptr};
    pid_t id = 0;
    const int erro = posix_spawn(&id, "/bin/sh", &acoes, &atributos, argumentos, environ);
    posix_spawnattr_destroy(&atributos);
    posix_spawn_file_actions_destroy(&acoes);
    // posix_spawn returns the error number itself. Zero says that the shell started, not that its
    // command succeeded.
    return erro == 0;
}
