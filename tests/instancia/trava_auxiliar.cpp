/*
 * Takes the single-instance lock, reports the result and holds it until input ends.
 */
#include "InstanciaUnica.h"

#include <cstdio>

int main()
{
    const bool adquirida = AdquirirInstanciaUnica();
    std::puts(adquirida ? "adquirida" : "recusada");
    std::fflush(stdout);
    if (adquirida) {
        while (std::getchar() != EOF) {}
    }
    return 0;
}
