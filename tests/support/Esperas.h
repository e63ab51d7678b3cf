#pragma once

// The bound of every wait for another process (a start, a window, a file it
// writes, its end). Each wait ends as soon as its event comes, so the bound
// costs nothing when all is well; it is generous because on a loaded 2-core
// machine, with builds and other tests running, a process start alone has
// taken twenty seconds.
inline constexpr int EsperaGenerosaMs = 180000;
