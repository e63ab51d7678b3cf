// Builds the 1,000,000-entry catalogue from four list files of 250,000 lines,
// as the catalogue update does, beside a baseline that decodes the same bytes
// and splits them with QString::split.
#include "Medida.h"
#include "Nomes.h"

#include <QStringList>

int main()
{
    constexpr int Linhas = 250000;
    QByteArray listas[4];
    qint64 bytes = 0;
    for (int i = 0; i < 4; ++i) {
        listas[i] = ListaDeArquivos(Linhas, 100 + unsigned(i));
        bytes += listas[i].size();
    }

    // Memory first, in a fresh peak: what building costs beyond the received bytes.
    qint64 memoria = 0;
    {
        const qint64 antes = MemoriaResidente();
        ZerarPicoDeMemoria();
        QStringList catalogo, resumo;
        ConstruirCatalogo(listas, catalogo, resumo);
        memoria = PicoDeMemoria() - antes;
        if (catalogo.size() != 4 * Linhas)
            return 1;
    }

    const double tempo = MelhorTempoMs(5, [&] {
        QStringList catalogo, resumo;
        ConstruirCatalogo(listas, catalogo, resumo);
    });
    const double base = MelhorTempoMs(5, [&] {
        QStringList partes;
        for (int i = 0; i < 4; ++i)
            partes += QString::fromUtf8(listas[i]).split(QStringLiteral("\r\n"));
    });
    Relatar("catalogo_construcao", tempo, "ms", base, "ratio <= 1.5");
    Relatar("catalogo_memoria_pico", double(memoria) / (1 << 20), "MiB", double(bytes) / (1 << 20), "ratio < 4 (baseline: the four list files as received)");
    return 0;
}
