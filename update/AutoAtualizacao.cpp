#include "update/AutoAtualizacao.h"

#include "platform/Configuracao.h"
#include "platform/Dialogs.h"
#include "platform/Erro.h"
#include "platform/Servicos.h"
#include "platform/files/Arquivos.h"
#include "platform/files/GravacaoSegura.h"
#include "platform/files/Mapeamento.h"
#include "platform/net/FabricaDeClientes.h"
#include "platform/os/Processo.h"
#include "platform/os/ScriptDoSistema.h"
#include "update/ConferenciaDaAtualizacao.h"
#include "update/ScriptsDeAtualizacao.h"
#include "update/Versao.h"

#include <QDir>

#include <algorithm>

namespace {

ReceptorDoCorpo Receptor(std::function<void(QByteArrayView)> aoReceber)
{
    ReceptorDoCorpo receptor;
    receptor.aoComecar = [](const RespostaHttp &) {};
    receptor.aoReceber = std::move(aoReceber);
    receptor.aoProgredir = [](qint64, qint64) {};
    return receptor;
}

// The detached signature of the new executable: never more than a
// signature's bytes are kept of a body, however large.
QByteArray BaixarAssinatura(ClienteHttp &cliente, const QUrl &endereco)
{
    QByteArray lida;
    qint64 tamanho = 0;
    ReceptorDoCorpo receptor = Receptor([&](QByteArrayView bloco) {
        tamanho += bloco.size();
        if (lida.size() < TamanhoDaAssinatura)
            lida.append(bloco.first(std::min(bloco.size(), TamanhoDaAssinatura - lida.size())));
    });
    const int status = cliente.Get(endereco, receptor).status;
    if (status != 200)
        throw ErroPlataforma(QStringLiteral("o servidor não tem a assinatura da nova versão (código HTTP %1); "
                                            "o arquivo baixado foi apagado")
                                 .arg(status));
    if (tamanho != TamanhoDaAssinatura)
        throw ErroPlataforma(QStringLiteral("a assinatura da nova versão tem %1 bytes em vez de %2; "
                                            "o arquivo baixado foi apagado")
                                 .arg(tamanho)
                                 .arg(TamanhoDaAssinatura));
    return lida;
}

// The version text of the update left at `novo` when it is still the
// signed, newer build this program fetched; empty otherwise.
QString VersaoDaAtualizacaoValida(const QString &novo, const QString &caminhoExecutavel, const QString &chavePublicaHex)
{
    try {
        const QByteArray chave = ChavePublicaDeAtualizacao(chavePublicaHex);
        const Mapeamento assinatura(CaminhoDaAssinatura(novo));
        if (!assinatura.Mapeado())
            return {};
        ConferirArquivo(novo, assinatura.Dados(), chave);
        const VersaoDoArquivo versao = LerVersaoDoArquivo(novo);
        RecusarSeNaoForMaisNova(versao, LerVersaoDoArquivo(caminhoExecutavel));
        return TextoDaVersao(versao.maisSignificativa, versao.menosSignificativa);
    } catch (const ErroPlataforma &) {
        return {}; // not the update this program fetched: it goes without a word
    }
}

QString AvisoDeAtualizacaoNaoInstalada(const QString &versaoBaixada, const QString &versaoAtual, const QString &naoApagado)
{
    const QString arquivo = naoApagado.isEmpty()
        ? QStringLiteral("O arquivo baixado foi apagado")
        : QStringLiteral("O arquivo baixado, %1, não pôde ser apagado").arg(QDir::toNativeSeparators(naoApagado));
    return QStringLiteral("\u26A0 A versão %1 foi baixada, mas não pôde ser posta no lugar deste programa, que continua na versão %2. ")
               .arg(versaoBaixada, versaoAtual)
        + arquivo + QStringLiteral("; a atualização pode ser tentada de novo em \"Ajuda \u2192 Atualizar Versão \".");
}

} // namespace

QUrl EnderecoDoExecutavelNovo(const QString &servidor)
{
    return QUrl(servidor + QStringLiteral("down/Tavolune.exe"));
}

QUrl EnderecoDaAssinatura(const QString &servidor)
{
    return QUrl(servidor + QStringLiteral("down/Tavolune.exe.sig"));
}

QString CaminhoDaAssinatura(const QString &download)
{
    return download + QStringLiteral(".sig");
}

void BaixarAtualizacao(ClienteHttp &cliente, const QUrl &executavel, const QUrl &assinatura, const QString &destino,
                       const QByteArray &chavePublica, const VersaoDoArquivo &versaoAtual)
{
    // The file takes its name only once whole; a cut transfer leaves none.
    GravacaoSegura arquivo(destino);
    arquivo.Abrir();
    ReceptorDoCorpo doArquivo = Receptor([&](QByteArrayView bloco) { arquivo.Escrever(bloco); });
    const int status = cliente.Get(executavel, doArquivo).status;
    if (status != 200) {
        arquivo.Concluir(); // the answer's body stays there, whole, for whoever looks
        throw ErroPlataforma(QStringLiteral("o servidor respondeu ao download com o código HTTP %1").arg(status));
    }
    // From here on the file is not trusted: it takes its name only if its signature holds.
    const QByteArray lida = BaixarAssinatura(cliente, assinatura);
    arquivo.Concluir([&](const QString &gravado) {
        ConferirArquivo(gravado, lida, chavePublica);
        RecusarSeNaoForMaisNova(LerVersaoDoArquivo(gravado), versaoAtual);
    });
    // Kept so that a start that finds the file still there can tell it is this update.
    GravarArquivo(CaminhoDaAssinatura(destino), lida);
}

void ExecutarComando(Dialogs &dialogs, const QString &linhaDeComando, const QString &pastaDoExecutavel)
{
    if (!IniciarProcessoOculto(linhaDeComando.toStdU16String(), QDir::toNativeSeparators(pastaDoExecutavel).toStdU16String()))
        dialogs.Informar(QStringLiteral("Erro ao iniciar o processo."));
}

bool AtualizarPrograma(const Servicos &servicos, SessaoDaAtualizacao &sessao, const Configuracao &configuracao)
{
    const Executavel &executavel = configuracao.executavel;
    try {
        // Built before anything is fetched: a name the script cannot hold stops the update here.
        const ScriptDeAtualizacao script = ScriptPara(InterpretadorDesteSistema(), executavel.pasta, executavel.nome);
        const QByteArray chave = ChavePublicaDeAtualizacao(configuracao.chavePublicaAtualizacao);
        const QString novo = executavel.pasta + QLatin1String(NomeDoDownloadDaAtualizacao);
        if (!sessao.cliente)
            sessao.cliente = servicos.clientes();
        BaixarAtualizacao(*sessao.cliente, EnderecoDoExecutavelNovo(configuracao.servidor), EnderecoDaAssinatura(configuracao.servidor),
                          novo, chave, LerVersaoDoArquivo(executavel.caminho));
        PrepararProgramaNovo(novo, executavel.caminho);
        GravarArquivo(script.caminho, script.conteudo);
        ExecutarComando(servicos.dialogs, script.linhaDeComando, executavel.pasta);
        return true;
    } catch (const ErroPlataforma &erro) {
        servicos.dialogs.Informar(QStringLiteral("\u26A0 Erro ao baixar atualização: ") + erro.Mensagem());
        return false;
    }
}

void AvisarAtualizacaoNaoInstalada(Dialogs &dialogs, const Configuracao &configuracao)
{
    const Executavel &executavel = configuracao.executavel;
    const QString novo = executavel.pasta + QLatin1String(NomeDoDownloadDaAtualizacao);
    if (!ArquivoExiste(novo)) {
        ApagarArquivo(CaminhoDaAssinatura(novo)); // left by an update that was put in place
        return;
    }
    const QString versao = VersaoDaAtualizacaoValida(novo, executavel.caminho, configuracao.chavePublicaAtualizacao);
    const bool apagado = ApagarArquivo(novo);
    ApagarArquivo(CaminhoDaAssinatura(novo)); // alone, it is never taken for an update: the next start tries again
    if (!versao.isEmpty())
        dialogs.Informar(AvisoDeAtualizacaoNaoInstalada(versao, ObterVersaoAtual(executavel.caminho), apagado ? QString() : novo));
}
