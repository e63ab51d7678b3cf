/*
 * Figures come from the kB lines of /proc/self/status, given in whole MiB; reading the peak also
 * resets it.
 */
#include "tests/support/MemoriaDoProcesso.h"

#include <QByteArray>
#include <QFile>

namespace {

std::optional<qint64> CampoDoStatusMiB(const char *campo)
{
#if defined(__SANITIZE_ADDRESS__)
    Q_UNUSED(campo);
    return std::nullopt;
#else
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &linha : status.readAll().split('\n')) {
        // "VmRSS:   20480 kB" gives 20480 / 1024 = 20; a remainder is dropped.
        if (linha.startsWith(campo))
            return linha.mid(qstrlen(campo)).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return std::nullopt;
#endif
}

} // namespace

std::optional<qint64> MemoriaResidenteMiB()
{
    return CampoDoStatusMiB("VmRSS:");
}

std::optional<qint64> PicoDesdeAUltimaVezMiB()
{
    const std::optional<qint64> pico = CampoDoStatusMiB("VmHWM:");
    // Clearing must follow the reading, as it lowers VmHWM to the current resident size.
    QFile zerar(QStringLiteral("/proc/self/clear_refs"));
    if (zerar.open(QIODevice::WriteOnly))
        zerar.write("5");
    return pico;
}
