#include "InstanciaUnica.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto NomeDaTrava = "Tavolune.InstanciaUnica.8c41e2.lock";

// $XDG_RUNTIME_DIR is private to the user; without it, a folder of our own
// under the temp folder, refused when somebody else owns it.
QByteArray PastaDaTrava()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return runtime;
    const QByteArray pasta = QFile::encodeName(QDir::tempPath()) + "/tavolune-" + QByteArray::number(getuid());
    if (mkdir(pasta.constData(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat info
    {};
    if (lstat(pasta.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return {};
    return pasta;
}

} // namespace

bool AdquirirInstanciaUnica()
{
    static bool adquirida = false; // this process already holds it
    if (adquirida)
        return true;
    const QByteArray pasta = PastaDaTrava();
    if (pasta.isEmpty())
        return false;
    const QByteArray caminho = pasta + '/' + NomeDaTrava;
    // Deliberately never closed: the kernel drops the lock when the process ends.
    const int fd = open(caminho.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    adquirida = true;
    return true;
}
