#include "MensagensDeRede.h"

#include "ClienteHttp.h"

#include <cerrno>

namespace {

QString Tamanho(qsizetype bytes)
{
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KiB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

bool ConexaoRecusada(long erroDoSistema)
{
#ifdef Q_OS_WIN
    return erroDoSistema == 10061; // WSAECONNREFUSED
#else
    return erroDoSistema == ECONNREFUSED;
#endif
}

} // namespace

QString RespostaInvalida(const QString &servidor)
{
    return QStringLiteral("Resposta inválida do servidor %1").arg(servidor);
}

QString EncerrouAntes(const QString &servidor)
{
    return QStringLiteral("O servidor %1 encerrou a conexão antes do fim da resposta").arg(servidor);
}

QString SoHttps(const QUrl &endereco)
{
    return QStringLiteral("Endereço recusado (só HTTPS é aceito): %1").arg(endereco.toDisplayString());
}

QString TempoEsgotado(int tempoLimiteMs, const QString &servidor)
{
    return QStringLiteral("Tempo esgotado (%1 s) aguardando o servidor %2").arg(tempoLimiteMs / 1000.0).arg(servidor);
}

QString PassouDoLimite(const QString &servidor, qsizetype limite)
{
    return QStringLiteral("A resposta do servidor %1 passou do limite de %2; nada foi aproveitado").arg(servidor, Tamanho(limite));
}

QString RedeIndisponivel()
{
    return QStringLiteral("Não foi possível iniciar a biblioteca de rede (libcurl)");
}

QString MensagemDaFalha(const FalhaDoCurl &f)
{
    const QString &servidor = f.servidor;
    const QString &proxy = f.proxy;
    if (!proxy.isEmpty() && f.respostaDoProxy >= 300) {
        if (f.respostaDoProxy == 407)
            return QStringLiteral("O proxy %1 pediu uma senha que não foi aceita (resposta 407)").arg(proxy);
        return QStringLiteral("O proxy %1 recusou a conexão com %2 (resposta %3)").arg(proxy, servidor).arg(f.respostaDoProxy);
    }
    // Broken chunk framing arrives under codes that also mean other things,
    // a lost connection among them; only libcurl's text tells them apart.
    if (f.detalhe.contains(QLatin1String("chunked")))
        return RespostaInvalida(servidor);
    switch (f.codigo) {
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("Proxy %1 não encontrado (verifique a configuração de proxy do sistema)").arg(proxy);
    case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("Servidor %1 não encontrado (verifique a conexão com a internet)").arg(servidor);
    case CURLE_COULDNT_CONNECT:
        if (!proxy.isEmpty())
            return ConexaoRecusada(f.erroDoSistema) ? QStringLiteral("Conexão recusada pelo proxy %1").arg(proxy)
                                                    : QStringLiteral("Falha na comunicação com o proxy %1: %2").arg(proxy, f.detalhe);
        return ConexaoRecusada(f.erroDoSistema) ? QStringLiteral("Conexão recusada pelo servidor %1").arg(servidor)
                                                : QStringLiteral("Falha na comunicação com %1: %2").arg(servidor, f.detalhe);
    case CURLE_OPERATION_TIMEDOUT: return TempoEsgotado(f.tempoLimiteMs, servidor);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS: return QStringLiteral("Falha na conexão segura com %1: %2").arg(servidor, f.detalhe);
    case CURLE_TOO_MANY_REDIRECTS: return QStringLiteral("Maximum number of redirections (%1) exceeded").arg(MaximoDeRedirecionamentos);
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_WRITE_ERROR: // from libcurl's own writers: ours leave their error behind
        return RespostaInvalida(servidor);
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING: return EncerrouAntes(servidor);
    default: return QStringLiteral("Falha na comunicação com %1: %2").arg(servidor, f.detalhe);
    }
}
