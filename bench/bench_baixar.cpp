// Downloads one address with the program's download code, as the window does
// (progress and pending events after every block), and reports the time and
// the peak resident memory above the idle figure; the CPU time is taken of
// the whole process, from outside.
#include "bench/Medida.h"
#include "download/Download.h"
#include "download/Transferencia.h"
#include "platform/net/ClienteHttp.h"
#include "platform/os/Relogio.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication aplicacao(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "uso: bench_baixar ENDERECO DESTINO CA\n");
        return 2;
    }
    const std::unique_ptr<Relogio> relogioDoSistema = CriarRelogioDoSistema();
    ClienteHttp cliente(*relogioDoSistema, QString::fromLocal8Bit(argv[3]));
    const qint64 ocioso = MemoriaResidente();
    ZerarPicoDeMemoria();
    int posicao = 0;
    bool comTamanho = false;
    QElapsedTimer relogio;
    relogio.start();
    const ResultadoDoDownload resultado = BaixarArquivo(
        cliente, QUrl(QString::fromLocal8Bit(argv[1])), QString::fromLocal8Bit(argv[2]),
        [&](qint64 esperado, qint64 lidos) {
            comTamanho = esperado > 0;
            posicao = PosicaoDoProgresso(esperado, lidos);
            QCoreApplication::processEvents();
        },
        [](int) {}, *relogioDoSistema);
    const double segundos = relogio.nsecsElapsed() / 1e9;
    if (resultado.tipo != ResultadoDoDownload::Tipo::Concluido || (comTamanho && posicao != 100)) {
        std::fprintf(stderr, "download falhou: %s\n", qPrintable(MensagemDoResultado(resultado)));
        return 1;
    }
    std::printf("SEGUNDOS %.3f PICO_ACIMA %lld\n", segundos, qlonglong(PicoDeMemoria() - ocioso));
    return 0;
}
