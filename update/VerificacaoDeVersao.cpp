/*
 * Reduces the server's answer, or the failure to get one, to a single DecisaoDaVersao, which alone
 * settles what is shown and what is returned.
 */
#include "update/VerificacaoDeVersao.h"

#include "platform/Configuracao.h"
#include "platform/Dialogs.h"
#include "platform/Erro.h"
#include "platform/Servicos.h"
#include "platform/net/FabricaDeClientes.h"
#include "update/Versao.h"

bool VerificarVersaoPublicada(const Servicos &servicos, const Configuracao &configuracao)
{
    // Read outside the try, so the catch covers only the request and the judging of its answer.
    const QString versaoAtual = ObterVersaoAtual(configuracao.executavel.caminho);
    DecisaoDaVersao decisao;
    try {
        const std::unique_ptr<ClienteHttp> cliente = servicos.clientes();
        const RespostaHttp resposta = cliente->Get(EnderecoDaVersao(configuracao.servidor), LimiteDaVersao);
        decisao = DecidirVersao(versaoAtual, CorpoComoTexto(resposta.corpo, resposta.Cabecalho("content-type")));
    } catch (const ErroPlataforma &erro) {
        decisao = FalhaDaVerificacao(erro.Mensagem());
    }
    if (decisao.tipo == DecisaoDaVersao::Tipo::Silencio)
        return false;
    servicos.dialogs.Informar(decisao.texto);
    // An Erro was shown too, yet gives false: a failed check never leads to the self-update offer.
    return decisao.tipo == DecisaoDaVersao::Tipo::Aviso;
}
