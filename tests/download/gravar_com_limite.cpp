// One download, or one fetch of a new executable, as its own process: the
// full-disk tests start it with the file size limit lowered, so that the
// disk seems to fill up under it. Prints the error met, if any.
#include "AutoAtualizacao.h"
#include "ClienteHttp.h"
#include "Erro.h"
#include "Relogio.h"
#include "Transferencia.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication aplicacao(argc, argv);
    const QStringList args = aplicacao.arguments();
    if (args.size() != 5) {
        std::fputs("uso: gravar_com_limite download|atualizacao URL DESTINO ARQUIVO_CA\n", stderr);
        return 3;
    }
    const QString &modo = args[1];
    const QUrl url(args[2]);
    try {
        const std::unique_ptr<Relogio> relogio = CriarRelogioDoSistema();
        ClienteHttp cliente(*relogio, args[4]);
        if (modo == QLatin1String("download")) {
            const ResultadoDoDownload r = BaixarArquivo(cliente, url, args[3], [](qint64, qint64) {});
            if (r.tipo != ResultadoDoDownload::Tipo::Concluido) {
                std::fputs(MensagemDoResultado(r).toUtf8().constData(), stdout);
                return 2;
            }
        } else {
            BaixarAtualizacao(cliente, url, QUrl(args[2] + QStringLiteral(".sig")), args[3], QByteArray(32, 'k'), VersaoDoArquivo{});
        }
    } catch (const ErroPlataforma &erro) {
        std::fputs(erro.Mensagem().toUtf8().constData(), stdout);
        return 1;
    }
    return 0;
}
