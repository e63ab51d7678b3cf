/*
 * Reads the executable's version, fetches the server's answer and turns both into one decision,
 * which is dropped when silent and otherwise shown in a dialog.
 */
#include "update/VerificacaoDeVersao.h"

#include "platform/Dialogs.h"
#include "platform/Erro.h"
#include "platform/net/ClienteHttp.h"
#include "update/Versao.h"

bool VerificarVersaoPublicada(Dialogs &dialogs, const std::function<std::unique_ptr<ClienteHttp>()> &novoCliente, const QString &servidor,
                              const QString &caminhoExecutavel)
{
    const QString versaoAtual = ObterVersaoAtual(caminhoExecutavel);
    DecisaoDaVersao decisao;
    try {
        // Creating the client inside the try lets an ErroPlataforma from it end as a message too;
        // other exception types pass through to the caller.
        const std::unique_ptr<ClienteHttp> cliente = novoCliente();
        const RespostaHttp resposta = cliente->Get(EnderecoDaVersao(servidor), LimiteDaVersao);
        decisao = DecidirVersao(versaoAtual, CorpoComoTexto(resposta.corpo, resposta.Cabecalho("content-type")));
    } catch (const ErroPlataforma &erro) {
        decisao = FalhaDaVerificacao(erro.Mensagem());
    }
    if (decisao.tipo == DecisaoDaVersao::Tipo::Silencio)
        return false;
    dialogs.Informar(decisao.texto);
    return decisao.tipo == DecisaoDaVersao::Tipo::Aviso;
}
