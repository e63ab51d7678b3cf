#include "LeituraDoCabecalho.h"

#include "MensagensDeRede.h"

#include <algorithm>
#include <optional>

namespace {

// Below libcurl's own ceiling, so that a flood of header lines (interim
// answers, cookies) ends with this program's message.
constexpr qsizetype LimiteDosCabecalhos = 256 * 1024;

// The announced length: -1 without one; nullopt unless every Content-Length
// value is the same plain decimal number that fits in 63 bits.
std::optional<qint64> TamanhoEstrito(const QList<QPair<QByteArray, QByteArray>> &cabecalhos)
{
    qint64 tamanho = -1;
    for (const auto &[nome, valor] : cabecalhos) {
        if (nome.compare("content-length", Qt::CaseInsensitive) != 0)
            continue;
        for (const QByteArray &parte : valor.split(',')) {
            const QByteArray numero = parte.trimmed();
            const bool digitos = !numero.isEmpty() && numero.size() <= 19
                && std::all_of(numero.begin(), numero.end(), [](char c) { return c >= '0' && c <= '9'; });
            bool ok = false;
            const qint64 lido = digitos ? numero.toLongLong(&ok) : -1;
            if (!ok || (tamanho >= 0 && lido != tamanho))
                return std::nullopt;
            tamanho = lido;
        }
    }
    return tamanho;
}

} // namespace

LeituraDoCabecalho::Linha LeituraDoCabecalho::Ler(QByteArrayView linha, bool http2)
{
    m_bytes += linha.size();
    if (m_bytes > LimiteDosCabecalhos)
        return Linha::Invalida;
    while (linha.endsWith('\n') || linha.endsWith('\r'))
        linha.chop(1);
    if (m_esperaStatus) {
        if (linha.startsWith("HTTP/1.1 ") || linha.startsWith("HTTP/1.0 ") || (http2 && linha.startsWith("HTTP/2 "))) {
            m_esperaStatus = false;
            m_podeHaverTrailers = false;
            return Linha::Lida;
        }
        // Trailers after a chunked body or an HTTP/2 stream's: header fields, nothing else.
        if (m_podeHaverTrailers && (linha.isEmpty() || linha.contains(':')))
            return Linha::Lida;
        return Linha::Invalida;
    }
    if (linha.isEmpty()) {
        m_esperaStatus = true;
        return Linha::FimDaCabeca;
    }
    // A folded line, or blanks inside a name, can make two readers see two
    // different heads; this program reads only heads that mean one thing.
    const qsizetype doisPontos = linha.indexOf(':');
    if (doisPontos <= 0 || linha.first(doisPontos).contains(' ') || linha.first(doisPontos).contains('\t'))
        return Linha::Invalida;
    return Linha::Lida;
}

void LeituraDoCabecalho::Terminar(CabecaDoCurl cabeca, bool http2)
{
    if (cabeca.status < 200) {
        m_interino = cabeca.status; // an interim answer: the real one follows
        return;
    }
    m_resposta = RespostaHttp();
    m_resposta.status = cabeca.status;
    m_resposta.cabecalhos = std::move(cabeca.campos);
    m_resposta.endereco = std::move(cabeca.endereco);
    LerEnquadramento(cabeca.tamanhoDoCurl, http2);
    ConferirDestino();
}

void LeituraDoCabecalho::LerEnquadramento(qint64 tamanhoDoCurl, bool http2)
{
    const QByteArray transferencia = m_resposta.Cabecalho("transfer-encoding");
    m_emPedacos = transferencia.toLower().contains("chunked");
    // HTTP/2 ends each body with its stream, never with the connection.
    m_podeHaverTrailers = http2 || m_emPedacos;
    const std::optional<qint64> tamanho = TamanhoEstrito(m_resposta.cabecalhos);
    if (!tamanho)
        throw ErroPlataforma(RespostaInvalida(m_resposta.endereco.host()));
    const bool temCorpo = m_resposta.status != 204 && m_resposta.status != 304;
    // libcurl frames the body by its own reading of the length: where the two
    // readings differ, the body's end is not known.
    if (transferencia.isEmpty() && temCorpo && tamanhoDoCurl != *tamanho)
        throw ErroPlataforma(RespostaInvalida(m_resposta.endereco.host()));
    // A length beside chunked framing still binds the body: one that
    // disagrees with its chunks is a server contradicting itself.
    m_resposta.tamanho = (transferencia.isEmpty() || m_emPedacos) && temCorpo ? *tamanho : -1;
    m_ateFechar = !http2 && transferencia.isEmpty() && *tamanho < 0 && temCorpo;
}

void LeituraDoCabecalho::ConferirDestino() const
{
    if (m_resposta.status < 300 || m_resposta.status >= 400)
        return;
    const QByteArray destino = m_resposta.Cabecalho("location");
    if (destino.isEmpty())
        return;
    const QUrl proximo = m_resposta.endereco.resolved(QUrl::fromEncoded(destino));
    if (proximo.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        throw ErroPlataforma(SoHttps(proximo));
}
