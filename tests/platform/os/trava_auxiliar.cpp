/*
 * Takes the instance lock, prints the outcome and, if it got the lock, holds it until stdin
 * closes.
 */
#include "platform/os/InstanciaUnica.h"

#include <cstdio>

int main()
{
    InstanciaUnica trava;
    const bool adquirida = trava.Adquirir();
    std::puts(adquirida ? "adquirida" : "recusada");
    // Stdout to a pipe is buffered, so a waiting parent would see nothing without this.
    std::fflush(stdout);
    if (adquirida) {
        while (std::getchar() != EOF) {}
    }
    return 0;
}
