// One download, or one fetch of a new executable, as its own process: the
// full-disk tests start it with the file size limit lowered, so that the
// disk seems to fill up under it, and the tests of a folder that cannot be
// written start it as a user without the right. Prints the error met, if
// any, or the messages of the download button.
#include "download/BaixarSelecao.h"
#include "download/Transferencia.h"
#include "platform/Configuracao.h"
#include "platform/Erro.h"
#include "platform/Servicos.h"
#include "platform/net/FabricaDeClientes.h"
#include "platform/os/Relogio.h"
#include "tests/support/DialogsGravados.h"
#include "tests/support/ListaDeEntradas.h"
#include "update/AutoAtualizacao.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication aplicacao(argc, argv);
    const QStringList args = aplicacao.arguments();
    if (args.size() != 5) {
        std::fputs("uso: gravar_com_limite download|atualizacao|selecao URL DESTINO|PASTA ARQUIVO_CA\n", stderr);
        return 3;
    }
    const QString &modo = args[1];
    const QUrl url(args[2]);
    try {
        const std::unique_ptr<Relogio> relogio = CriarRelogioDoSistema();
        if (modo == QLatin1String("selecao")) {
            // The download button for "Compactados-Pacote.zip", the program's folder being PASTA.
            DialogsGravados dialogs;
            const FabricaDeClientes clientes(*relogio, args[4], 60000);
            Configuracao configuracao;
            configuracao.prefixoDownload = args[2];
            configuracao.executavel = Executavel(args[3] + QStringLiteral("Tavolune"));
            ExecutarTratado(dialogs, [&] {
                BaixarSelecao({dialogs, clientes, *relogio}, ListaDeEntradas({QStringLiteral("Compactados-Pacote.zip;1P")}), 0,
                              configuracao, [](const ProgressoDoDownload &) {});
            });
            std::fputs(dialogs.Textos().join(u'\n').toUtf8().constData(), stdout);
            return 0;
        }
        ClienteHttp cliente(*relogio, args[4]);
        if (modo == QLatin1String("download")) {
            const ResultadoDoDownload r = BaixarArquivo(
                cliente, url, args[3], [](qint64, qint64) {}, [](int) {}, *relogio);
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
