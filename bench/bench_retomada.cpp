// A 1 GiB download cut three times (a reset at 25, 50 and 75 %) against the
// same download uncut, both from the local host into a folder on the real
// disk, interleaved, five times each; the medians are compared. The waits
// before each continuation are the program's choice, not its cost: they
// pass on a manual clock here, so what is measured is what a continuation
// costs (the new request, the handshake, the bytes lost in the cut).
#include "download/Transferencia.h"
#include "platform/net/ClienteHttp.h"
#include "tests/support/HostHttps.h"
#include "tests/support/RelogioManual.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr qint64 Tamanho = qint64(1024) * 1024 * 1024;
constexpr int Vezes = 5;

double Baixar(HostHttps &host, const QString &alvo, const QString &destino)
{
    RelogioManual relogio;
    ClienteHttp cliente(relogio, HostHttps::ArquivoCa(), 60000);
    QFile::remove(destino);
    QElapsedTimer tempo;
    tempo.start();
    const ResultadoDoDownload r = BaixarArquivo(
        cliente, QUrl(host.Url(alvo)), destino, [](qint64, qint64) {}, [](int) {}, relogio);
    const double segundos = tempo.nsecsElapsed() / 1e9;
    if (r.tipo != ResultadoDoDownload::Tipo::Concluido || QFileInfo(destino).size() != Tamanho
        || relogio.esperas.size() != (alvo.contains(u"cortado") ? 3 : 0)) {
        std::fprintf(stderr, "download_retomada: o download de %s falhou\n", qPrintable(alvo));
        std::exit(1);
    }
    return segundos;
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication aplicacao(argc, argv);
    HostHttps host;
    Rota inteiro;
    inteiro.cabecalhos = {{"Content-Type", "application/octet-stream"}, {"Content-Disposition", "attachment; filename=\"g.bin\""}};
    inteiro.tamanhoGerado = Tamanho;
    inteiro.faixas = true;
    Rota cortado = inteiro;
    cortado.cortes = {Tamanho / 4, Tamanho / 2, 3 * Tamanho / 4};
    cortado.corte = Rota::Fechamento::Reset;
    host.Definir("/inteiro", inteiro);

    // Beside the build, on the disk the downloads of a real run would reach.
    QTemporaryDir pasta(QDir::currentPath() + QStringLiteral("/bench_retomada.XXXXXX"));
    const QString destino = pasta.filePath(QStringLiteral("grande.bin"));
    std::vector<double> uncut, cut;
    for (int i = 0; i < Vezes; ++i) {
        uncut.push_back(Baixar(host, QStringLiteral("/inteiro"), destino));
        host.Definir("/cortado", cortado); // its count of answers starts anew
        cut.push_back(Baixar(host, QStringLiteral("/cortado"), destino));
    }
    const double base = Mediana(uncut);
    const double valor = Mediana(cut);
    std::printf("download_retomada: %.3f s (baseline %.3f s, ratio %.3f, goal ratio <= 1.15)\n", valor, base, valor / base);
    std::printf("  uncut %.3f-%.3f s, cut three times %.3f-%.3f s, medians of %d interleaved runs\n",
                *std::min_element(uncut.begin(), uncut.end()), *std::max_element(uncut.begin(), uncut.end()),
                *std::min_element(cut.begin(), cut.end()), *std::max_element(cut.begin(), cut.end()), Vezes);
    return 0;
}
