#include "download/BaixarSelecao.h"

#include "download/Download.h"
#include "download/Transferencia.h"
#include "platform/Dialogs.h"
#include "platform/files/Arquivos.h"
#include "platform/net/ClienteHttp.h"

#include <QDir>
#include <QScopeGuard>

void BaixarSelecao(Dialogs &dialogs, const std::function<std::unique_ptr<ClienteHttp>()> &novoCliente, const ListaDeArquivos &catalogo,
                   const QString &selecao, const QString &prefixoDownload, const QString &pastaDoExecutavel,
                   const std::function<void(int posicao)> &mostrarProgresso, Relogio &relogio)
{
    const PlanoDeDownload plano = PlanejarDownload(catalogo, selecao, prefixoDownload, pastaDoExecutavel);
    if (!plano.recusa.isEmpty()) {
        dialogs.Informar(plano.recusa);
        return;
    }
    CriarPasta(plano.pastaDaCategoria);
    const QString destinoMostrado = QDir::toNativeSeparators(plano.destino);
    if (ArquivoExiste(plano.destino) && dialogs.Confirmar(PerguntaDeSubstituicao(destinoMostrado)) == Resposta::Nao) {
        dialogs.Informar(QStringLiteral("Download cancelado para evitar sobrescrita."));
        return;
    }

    const auto zerar = qScopeGuard([&] { mostrarProgresso(0); });
    const std::unique_ptr<ClienteHttp> cliente = novoCliente();
    mostrarProgresso(0);
    const ResultadoDoDownload resultado = BaixarArquivo(
        *cliente, plano.endereco, plano.destino,
        [&](qint64 esperado, qint64 lidos) { mostrarProgresso(PosicaoDoProgresso(esperado, lidos)); }, relogio);
    if (resultado.tipo == ResultadoDoDownload::Tipo::Concluido) {
        mostrarProgresso(100);
        dialogs.Informar(QStringLiteral("Download concluído!!!\r\n") + destinoMostrado);
    } else {
        dialogs.Informar(MensagemDoResultado(resultado));
    }
}
