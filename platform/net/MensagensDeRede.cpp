/*
 * Turns what libcurl, OpenSSL and the proxy report about a failed request into one sentence for
 * the user. MensagemDaFalha is the main path: it first settles the cases in which the curl code
 * alone would mislead, then chooses by that code, passing certificate failures on to
 * FalhaNoCertificado. The smaller functions each hold one sentence; some are reused by
 * MensagemDaFalha, and others need only plain values, with no curl failure behind them. No state
 * is kept, so a sentence depends on its arguments alone.
 */
#include "MensagensDeRede.h"

#include "platform/net/ClienteHttp.h"

#include <cerrno>

namespace {

// Uses the largest unit that divides the size exactly, so the number shown is never rounded:
// 8388608 gives "8 MiB", 1572864 gives "1536 KiB" and 1500 stays "1500 bytes".
QString Tamanho(qsizetype bytes)
{
    // Must come before the KiB test, which whole MiB would pass as well.
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KiB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

bool ConexaoRecusada(long erroDoSistema)
{
#ifdef Q_OS_WIN
    // The Winsock number is written out because ECONNREFUSED from <cerrno> has another value on
    // Windows than the one sockets report.
    return erroDoSistema == 10061; // WSAECONNREFUSED
#else
    return erroDoSistema == ECONNREFUSED;
#endif
}

// OpenSSL's X509_V_ERR_* codes; stable numbers of its interface.
enum : long {
    EmissorAusente = 2,
    AindaNaoValido = 9,
    Vencido = 10,
    AutoAssinado = 18,
    AutoAssinadoNaCadeia = 19,
    EmissorLocalAusente = 20,
    FolhaSemVerificacao = 21,
    NomeDiferente = 62,
};

// Names a reason the user can act on where the verdict allows one. An empty `motivo` means that
// none was found, and libcurl's text then stands alone.
QString FalhaNoCertificado(const FalhaDoCurl &f)
{
    QString motivo;
    switch (f.verificacao) {
    // Whichever link is missing or self-signed, the chain reaches no authority the program knows,
    // so one reason serves all five; the detail in parentheses keeps them apart.
    case EmissorAusente:
    case AutoAssinado:
    case AutoAssinadoNaCadeia:
    case EmissorLocalAusente:
    case FolhaSemVerificacao: motivo = QStringLiteral("o certificado do servidor não vem de uma autoridade confiável"); break;
    case AindaNaoValido:
    case Vencido:
        motivo = QStringLiteral("o certificado do servidor está vencido ou ainda não vale; confira a data e a hora do computador");
        break;
    case NomeDiferente: motivo = QStringLiteral("o certificado do servidor é de outro nome"); break;
    default:
        // libcurl checks the name itself, after OpenSSL found the chain good.
        if (f.detalhe.contains(QLatin1String("host name")))
            motivo = QStringLiteral("o certificado do servidor é de outro nome");
    }
    if (motivo.isEmpty())
        return QStringLiteral("Falha na conexão segura com %1: %2").arg(f.servidor, f.detalhe);
    return QStringLiteral("Falha na conexão segura com %1: %2 (%3)").arg(f.servidor, motivo, f.detalhe);
}

// CURLE_SSL_CONNECT_ERROR covers many handshake failures, so a TLS version mismatch can only be
// told by the wording of the detail. Wording not listed here gives false, and the caller falls
// back to the general sentence.
bool SemProtocoloComum(const QString &detalhe)
{
    for (const char *sinal :
         {"unsupported protocol", "no protocols available", "wrong version number", "protocol version", "version too low"}) {
        if (detalhe.contains(QLatin1String(sinal), Qt::CaseInsensitive))
            return true;
    }
    return false;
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
    // toDisplayString leaves out a password written in the address, so it does not reach the
    // screen.
    return QStringLiteral("Endereço recusado (só HTTPS é aceito): %1").arg(endereco.toDisplayString());
}

QString TempoEsgotado(int tempoLimiteMs, const QString &servidor)
{
    // Dividing by 1000.0 keeps fractions: 2500 ms reads "2.5 s" and 30000 ms reads "30 s".
    return QStringLiteral("Tempo esgotado (%1 s) aguardando o servidor %2").arg(tempoLimiteMs / 1000.0).arg(servidor);
}

QString TempoEsgotadoNaConexaoSegura(int tempoLimiteMs, const QString &servidor)
{
    return QStringLiteral("Tempo esgotado (%1 s) na conexão segura com o servidor %2").arg(tempoLimiteMs / 1000.0).arg(servidor);
}

QString PassouDoLimite(const QString &servidor, qsizetype limite)
{
    return QStringLiteral("A resposta do servidor %1 passou do limite de %2; nada foi aproveitado").arg(servidor, Tamanho(limite));
}

QString SoRespostaProvisoria(const QString &servidor, int status)
{
    return QStringLiteral("O servidor %1 enviou só uma resposta provisória (código %2), sem a resposta final").arg(servidor).arg(status);
}

QString RedeIndisponivel()
{
    return QStringLiteral("Não foi possível iniciar a biblioteca de rede (libcurl)");
}

// The order of the tests matters: each one before the switch takes away failures whose curl code
// would otherwise lead to a wrong sentence, such as blaming the server for what the proxy did.
// Within the switch, the default keeps libcurl's own text, so a code not listed still tells the
// user something.
QString MensagemDaFalha(const FalhaDoCurl &f)
{
    const QString &servidor = f.servidor;
    const QString &proxy = f.proxy;
    // An answer to CONNECT of 300 or more means that no tunnel was opened, whatever the curl code
    // says. A 200 goes on to the tests below, since the failure then came after the proxy had
    // agreed; 0 means that it gave no answer.
    if (!proxy.isEmpty() && f.respostaDoProxy >= 300) {
        // Kept apart from other refusals because the user can mend it with the right password; a
        // 403, for instance, gets the sentence below with its number.
        if (f.respostaDoProxy == 407)
            return QStringLiteral("O proxy %1 pediu uma senha que não foi aceita (resposta 407)").arg(proxy);
        return QStringLiteral("O proxy %1 recusou a conexão com %2 (resposta %3)").arg(proxy, servidor).arg(f.respostaDoProxy);
    }
    // The proxy ended the way before the server was reached: not the server's doing.
    if (!proxy.isEmpty() && f.respostaDoProxy == 0 && !f.etapa.seguro && f.codigo != CURLE_COULDNT_CONNECT
        && f.codigo != CURLE_COULDNT_RESOLVE_PROXY && f.codigo != CURLE_OPERATION_TIMEDOUT)
        return QStringLiteral("O proxy %1 encerrou a conexão com %2 antes de ela se completar (%3)").arg(proxy, servidor, f.detalhe);
    // libcurl's ceiling on one header line shows as a want of memory.
    if (f.codigo == CURLE_OUT_OF_MEMORY && f.lendoCabecalho)
        return QStringLiteral("O servidor %1 enviou uma linha de cabeçalho longa demais").arg(servidor);
    // Broken chunk framing arrives under codes that also mean other things,
    // a lost connection among them; only libcurl's text tells them apart.
    if (f.detalhe.contains(QLatin1String("chunked")))
        return RespostaInvalida(servidor);
    // With proxy refusals, overlong header lines and broken chunks already returned, the code now
    // decides.
    switch (f.codigo) {
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("Proxy %1 não encontrado (verifique a configuração de proxy do sistema)").arg(proxy);
    case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("Servidor %1 não encontrado (verifique a conexão com a internet)").arg(servidor);
    case CURLE_COULDNT_CONNECT:
        // With a proxy in use, the connection that failed was the one to the proxy, so the system
        // error speaks of it and not of the server.
        if (!proxy.isEmpty())
            return ConexaoRecusada(f.erroDoSistema) ? QStringLiteral("Conexão recusada pelo proxy %1").arg(proxy)
                                                    : QStringLiteral("Falha na comunicação com o proxy %1: %2").arg(proxy, f.detalhe);
        return ConexaoRecusada(f.erroDoSistema) ? QStringLiteral("Conexão recusada pelo servidor %1").arg(servidor)
                                                : QStringLiteral("Falha na comunicação com %1: %2").arg(servidor, f.detalhe);
    case CURLE_OPERATION_TIMEDOUT: return TempoEsgotado(f.tempoLimiteMs, servidor);
    case CURLE_PEER_FAILED_VERIFICATION: return FalhaNoCertificado(f);
    case CURLE_SSL_CONNECT_ERROR:
        // The detail stays in the sentence, as the match rests on wording alone.
        if (SemProtocoloComum(f.detalhe))
            return QStringLiteral("Falha na conexão segura com %1: o servidor não aceita nenhuma versão de TLS que este programa use (%2)")
                .arg(servidor, f.detalhe);
        return QStringLiteral("Falha na conexão segura com %1: %2").arg(servidor, f.detalhe);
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
    // In all three the connection ended before the response was whole, whether nothing, a part or
    // a read error came of it.
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING: return EncerrouAntes(servidor);
    default: return QStringLiteral("Falha na comunicação com %1: %2").arg(servidor, f.detalhe);
    }
}
