// Runs the catalogue update over four list files of 250,000 lines served by
// the local host, 1,000,000 entries in all, beside a baseline that fetches the
// same bodies with the same client and splits them with QString::split.
#include "ClienteHttp.h"
#include "Configuracao.h"
#include "HostHttps.h"
#include "Medida.h"
#include "Nomes.h"

#include <QCoreApplication>
#include <QStringList>
#include <QUrl>

int main(int argc, char *argv[])
{
    QCoreApplication aplicacao(argc, argv);
    constexpr int Linhas = 250000;
    ListasDeArquivos listas;
    qint64 bytes = 0;
    for (size_t i = 0; i < listas.size(); ++i) {
        listas[i] = ListaDeExemplo(Linhas, 100 + unsigned(i));
        bytes += listas[i].size();
    }
    HostHttps host;
    const QString prefixo = ServirListas(host, listas);

    // Memory first, in a fresh peak: what building costs beyond the received bytes.
    qint64 memoria = 0;
    {
        const qint64 antes = MemoriaResidente();
        ZerarPicoDeMemoria();
        Catalogo catalogo;
        ConstruirCatalogo(prefixo, catalogo);
        memoria = PicoDeMemoria() - antes;
        if (catalogo.ListaArquivos.size() != qsizetype(listas.size()) * Linhas)
            return 1;
    }

    const double tempo = MelhorTempoMs(5, [&] {
        Catalogo catalogo;
        ConstruirCatalogo(prefixo, catalogo);
    });
    const double base = MelhorTempoMs(5, [&] {
        ClienteHttp cliente(HostHttps::ArquivoCa());
        QStringList partes;
        for (const Categoria &categoria : TabelaDeCategorias())
            partes += QString::fromUtf8(cliente.Get(QUrl(prefixo + categoria.idDaListaArquivo), LimiteDaListaDeArquivos).corpo)
                          .split(QStringLiteral("\r\n"));
    });
    Relatar("catalogo_construcao", tempo, "ms", base, "ratio <= 1.5");
    Relatar("catalogo_memoria_pico", double(memoria) / (1 << 20), "MiB", double(bytes) / (1 << 20),
            "ratio < 4 (baseline: the four list files as received)");
    return 0;
}
