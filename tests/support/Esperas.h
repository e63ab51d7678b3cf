#pragma once

#include <QProcess>

// The bound of every wait for another process (a start, a window, a file it
// writes, its end). Each wait ends as soon as its event comes, so the bound
// costs nothing when all is well; it is generous because on a loaded 2-core
// machine, with builds and other tests running, a process start alone has
// taken twenty seconds.
inline constexpr int EsperaGenerosaMs = 180000;

// Whether the process has ended, waiting for it within that bound. One whose
// end was already seen (while its output was waited for, or another process's
// end) has ended: QProcess::waitForFinished alone would then say it had not.
inline bool Terminou(QProcess &processo)
{
    return processo.state() == QProcess::NotRunning || processo.waitForFinished(EsperaGenerosaMs);
}
