// Runs the catalogue update over four list files of 250,000 lines served by
// the local host, 1,000,000 entries in all: its peak memory beside the bytes
// of the list files, and its time beside the compact split, which fetches the
// same bodies at once with the same client, as the update does, and keeps them
// as received with one offset per line. Then the same two from bodies already in memory: the catalogue
// built from them beside their compact split. Last, the update against a host
// that answers every request 300 ms late, as a far file host does, beside
// one of its lists fetched alone from it.
#include "bench/Medida.h"
#include "bench/Nomes.h"
#include "catalogue/AtualizacaoDoCatalogo.h"
#include "catalogue/Bloco.h"
#include "platform/Configuracao.h"
#include "platform/net/ClienteHttp.h"
#include "platform/os/Relogio.h"
#include "tests/support/HostHttps.h"

#include <QCoreApplication>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr double MiB = 1024.0 * 1024.0;

struct Dividida
{
    QByteArray corpo;
    std::vector<quint32> inicios;
};

Dividida DividirCompacto(QByteArray corpo)
{
    Dividida dividida{std::move(corpo), {}};
    const char *inicio = dividida.corpo.constData();
    const char *fim = inicio + dividida.corpo.size();
    for (const char *p = inicio; p < fim;) {
        dividida.inicios.push_back(quint32(p - inicio));
        const void *quebra = std::memchr(p, '\n', size_t(fim - p));
        p = quebra ? static_cast<const char *>(quebra) + 1 : fim;
    }
    return dividida;
}

} // namespace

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

    // Memory first, in a fresh peak: what the update costs beyond the host's copy of the lists.
    qint64 memoria = 0;
    {
        const qint64 antes = MemoriaResidente();
        ZerarPicoDeMemoria();
        Catalogo catalogo;
        ConstruirCatalogo(prefixo, catalogo);
        memoria = PicoDeMemoria() - antes;
        if (catalogo.ListaArquivos.size() != qsizetype(listas.size()) * Linhas)
            return 1;
        qint64 texto = 0, utf16 = 0, capitais = 0, deslocamentos = 0;
        for (const Bloco &bloco : catalogo.ListaArquivos.Blocos()) {
            texto += bloco.texto.size();
            utf16 += QString::fromUtf8(bloco.texto).size() * qint64(sizeof(char16_t));
            capitais += qint64(bloco.capitais.size());
            deslocamentos += qint64((bloco.inicio.size() + bloco.fimDaChave.size()) * sizeof(quint32));
        }
        std::printf("catalogo_memoria_pico, storage: list files %.1f MiB; kept: lines %.1f MiB in UTF-8 (%.1f MiB as one UTF-16 buffer), "
                    "capital marks %.1f MiB, "
                    "offsets %.1f MiB\n",
                    double(bytes) / MiB, double(texto) / MiB, double(utf16) / MiB, double(capitais) / MiB, double(deslocamentos) / MiB);
    }

    const std::vector<Tempos> tempos =
        Intercalados(7,
                     {[&] {
                          Catalogo catalogo;
                          ConstruirCatalogo(prefixo, catalogo);
                      },
                      [&] {
                          const std::unique_ptr<Relogio> relogio = CriarRelogioDoSistema();
                          ClienteHttp cliente(*relogio, HostHttps::ArquivoCa());
                          std::vector<Dividida> divididas;
                          QList<QUrl> enderecos;
                          for (const Categoria &categoria : TabelaDeCategorias())
                              enderecos.append(QUrl(prefixo + categoria.idDaListaArquivo));
                          cliente.Get(enderecos, LimiteDaListaDeArquivos, [&](qsizetype, RespostaHttp resposta) {
                              divididas.push_back(DividirCompacto(std::move(resposta.corpo)));
                          });
                      }});
    RelatarTempos("catalogue update", tempos[0]);
    RelatarTempos("fetch and compact split", tempos[1]);
    Relatar("catalogo_construcao", tempos[0].Mediana(), "ms", tempos[1].Mediana(), "ratio <= 1.2");

    // Each round gets bodies of its own, copied untimed, as the client hands
    // them over; what a round made is dropped untimed too.
    ListasDeArquivos corpos;
    ListaDeArquivos construida;
    std::vector<Dividida> divididas;
    const std::vector<Tempos> naMemoria =
        Intercalados(7,
                     {[&] {
                          for (size_t i = 0; i < corpos.size(); ++i)
                              construida.AcrescentarListaArquivo(int(i), std::exchange(corpos[i], {}), "UTF-8");
                      },
                      [&] {
                          for (const QByteArray &lista : listas)
                              divididas.push_back(DividirCompacto(lista));
                      }},
                     [&] {
                         construida = ListaDeArquivos();
                         divididas.clear();
                         for (size_t i = 0; i < listas.size(); ++i)
                             corpos[i] = QByteArray(listas[i].constData(), listas[i].size());
                     });
    RelatarTempos("catalogue built from bodies in memory", naMemoria[0]);
    RelatarTempos("compact split of the same bodies", naMemoria[1]);
    Relatar("catalogo_construcao_memoria", naMemoria[0].Mediana(), "ms", naMemoria[1].Mediana(), "ratio <= 4");
    Relatar("catalogo_memoria_pico", double(memoria) / MiB, "MiB", double(bytes) / MiB,
            "ratio <= 1.6 (baseline: the four list files as received)");

    constexpr int AtrasoMs = 300;
    ListasDeArquivos pequenas;
    for (size_t i = 0; i < pequenas.size(); ++i)
        pequenas[i] = ListaDeExemplo(10000, 200 + unsigned(i));
    HostHttps distante;
    const QString prefixoDistante = ServirListas(distante, pequenas, AtrasoMs);
    const std::vector<Tempos> atrasados = Intercalados(5,
                                                       {[&] {
                                                            Catalogo catalogo;
                                                            ConstruirCatalogo(prefixoDistante, catalogo);
                                                        },
                                                        [&] {
                                                            const std::unique_ptr<Relogio> relogio = CriarRelogioDoSistema();
                                                            ClienteHttp cliente(*relogio, HostHttps::ArquivoCa());
                                                            const QUrl endereco(prefixoDistante + TabelaDeCategorias()[0].idDaListaArquivo);
                                                            if (cliente.Get(endereco, LimiteDaListaDeArquivos).status != 200)
                                                                std::exit(1);
                                                        }});
    RelatarTempos("catalogue update, every answer 300 ms late", atrasados[0]);
    RelatarTempos("one list fetched alone, 300 ms late", atrasados[1]);
    Relatar("catalogo_latencia", atrasados[0].Mediana(), "ms", atrasados[1].Mediana(), "ratio <= 1.5 (baseline: one list fetched alone)");
    return 0;
}
