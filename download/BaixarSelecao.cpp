#include "download/BaixarSelecao.h"

#include "download/Download.h"
#include "download/Transferencia.h"
#include "platform/Configuracao.h"
#include "platform/Dialogs.h"
#include "platform/Servicos.h"
#include "platform/files/Arquivos.h"
#include "platform/net/FabricaDeClientes.h"
#include "platform/os/Relogio.h"

#include <QDir>
#include <QScopeGuard>

void BaixarSelecao(const Servicos &servicos, const ListaDeArquivos &catalogo, qsizetype entrada, const Configuracao &configuracao,
                   const std::function<void(const ProgressoDoDownload &)> &mostrarProgresso)
{
    Dialogs &dialogs = servicos.dialogs;
    Relogio &relogio = servicos.relogio;
    const PlanoDeDownload plano = PlanejarDownload(catalogo, entrada, configuracao.prefixoDownload, configuracao.executavel.pasta);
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

    const auto zerar = qScopeGuard([&] { mostrarProgresso({}); });
    const std::unique_ptr<ClienteHttp> cliente = servicos.clientes();
    mostrarProgresso({});
    AndamentoDoDownload andamento;
    const auto mostrarAndamento = [&] { mostrarProgresso(andamento.Agora(relogio.AgoraMs())); };
    // Every second also without bytes: a stalled line's speed falls, a wait counts down.
    const std::unique_ptr<Temporizador> aCadaSegundo = relogio.CriarTemporizador(1000, mostrarAndamento);
    aCadaSegundo->Ligar();
    const ResultadoDoDownload resultado = BaixarArquivo(
        *cliente, plano.endereco, plano.destino,
        [&](qint64 esperado, qint64 lidos) {
            andamento.Recebidos(relogio.AgoraMs(), esperado, lidos);
            mostrarAndamento();
        },
        [&](int esperaMs) {
            andamento.Esperando(relogio.AgoraMs(), esperaMs);
            mostrarAndamento();
        },
        relogio);
    aCadaSegundo->Desligar(); // the message below shows the bar as the transfer left it
    if (resultado.tipo == ResultadoDoDownload::Tipo::Concluido) {
        ProgressoDoDownload cheio = andamento.Agora(relogio.AgoraMs());
        cheio.posicao = 100;
        cheio.estado = ProgressoDoDownload::Estado::Recebendo;
        mostrarProgresso(cheio);
        dialogs.Informar(QStringLiteral("Download concluído!!!\r\n") + destinoMostrado);
    } else {
        dialogs.Informar(MensagemDoResultado(resultado));
    }
}
