#include "platform/os/InstanciaUnica.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr auto NomeDaTrava = "Tavolune.InstanciaUnica.8c41e2.lock";

// The folder, open, when it is a folder (not a link) that this user owns,
// made private first when others could write in it; -1 otherwise. Made
// with mode 0700 when missing.
int PastaPropria(const QByteArray &pasta)
{
    if (mkdir(pasta.constData(), 0700) != 0 && errno != EEXIST)
        return -1;
    const int fd = open(pasta.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info
    {};
    if (fstat(fd, &info) != 0 || info.st_uid != getuid() || ((info.st_mode & 077) != 0 && fchmod(fd, 0700) != 0)) {
        close(fd);
        return -1;
    }
    return fd;
}

// $XDG_RUNTIME_DIR is private to the user. Without it, a folder of the
// user's own under the temp folder; when somebody else holds that name
// there (a folder, a link), one in the user's cache folder, which nobody
// else can make.
int PastaDaTrava()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return open(runtime.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int temporaria = PastaPropria(QFile::encodeName(QDir::tempPath()) + "/tavolune-" + QByteArray::number(getuid()));
    if (temporaria >= 0)
        return temporaria;
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return -1;
    return PastaPropria(QFile::encodeName(cache) + "/tavolune");
}

// The lock file in the folder, open. A link in its place, dangling or not,
// can only be the user's own in that folder, and is replaced.
int ArquivoDaTrava(int pasta)
{
    constexpr int modo = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    int fd = openat(pasta, NomeDaTrava, modo, 0600);
    if (fd < 0 && errno == ELOOP && unlinkat(pasta, NomeDaTrava, 0) == 0)
        fd = openat(pasta, NomeDaTrava, modo, 0600);
    return fd;
}

} // namespace

InstanciaUnica::~InstanciaUnica()
{
    if (m_trava != -1)
        close(int(m_trava));
}

bool InstanciaUnica::Adquirir()
{
    if (m_trava != -1)
        return true;
    const int pasta = PastaDaTrava();
    if (pasta < 0)
        return false;
    const int fd = ArquivoDaTrava(pasta);
    close(pasta);
    if (fd < 0)
        return false;
    // The kernel drops the lock when the descriptor closes, at the latest when the process ends.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    m_trava = fd;
    return true;
}
