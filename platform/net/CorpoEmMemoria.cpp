#include "CorpoEmMemoria.h"

#include "MensagensDeRede.h"

namespace {

constexpr int MaximoDeCodificacoes = 5;

} // namespace

CorpoEmMemoria::CorpoEmMemoria(qsizetype limite) : m_limite(limite)
{
    m_receptor.aoComecar = [this](const RespostaHttp &resposta) { Comecar(resposta); };
    m_receptor.aoReceber = [this](QByteArrayView bloco) { Inflar(0, bloco); };
    m_receptor.aoProgredir = [](qint64, qint64) {};
}

void CorpoEmMemoria::Comecar(const RespostaHttp &resposta)
{
    m_servidor = resposta.endereco.host();
    // One that announces more than its ceiling is refused before it is read.
    // Its room is taken at once, as large as its length or, without one, as
    // its ceiling: untouched room costs no memory, and a body that never
    // moves never needs two copies while it grows.
    const QByteArray codificacao = resposta.Cabecalho("content-encoding");
    if (resposta.status < 300 || resposta.status >= 400) {
        const bool comoServido = codificacao.isEmpty();
        if (comoServido && resposta.tamanho > m_limite)
            throw ErroPlataforma(PassouDoLimite(m_servidor, m_limite));
        m_corpo.reserve(comoServido && resposta.tamanho >= 0 ? qsizetype(resposta.tamanho) : m_limite);
    }
    const QList<QByteArray> codificacoes = codificacao.split(',');
    for (auto it = codificacoes.crbegin(); it != codificacoes.crend(); ++it) {
        const QByteArray nome = it->trimmed().toLower();
        if (nome.isEmpty() || nome == "identity")
            continue;
        if ((nome != "gzip" && nome != "x-gzip" && nome != "deflate") || m_infladores.size() == MaximoDeCodificacoes)
            throw ErroPlataforma(QStringLiteral("O servidor %1 enviou a resposta numa codificação desconhecida (%2)")
                                     .arg(m_servidor, QString::fromLatin1(codificacao)));
        m_infladores.push_back(std::make_unique<Inflador>(nome == "deflate", m_servidor));
    }
}

// Each stage feeds the next; the last one fills the body.
void CorpoEmMemoria::Inflar(size_t etapa, QByteArrayView dados)
{
    if (etapa == m_infladores.size())
        Guardar(dados);
    else
        m_infladores[etapa]->Alimentar(dados, [&](QByteArrayView saida) { Inflar(etapa + 1, saida); });
}

void CorpoEmMemoria::Guardar(QByteArrayView dados)
{
    if (m_corpo.size() + dados.size() > m_limite)
        throw ErroPlataforma(PassouDoLimite(m_servidor, m_limite));
    m_corpo.append(dados);
}

QByteArray CorpoEmMemoria::Terminar()
{
    for (size_t etapa = 0; etapa < m_infladores.size(); ++etapa)
        m_infladores[etapa]->Terminar([&](QByteArrayView saida) { Inflar(etapa + 1, saida); });
    for (const auto &inflador : m_infladores) {
        if (!inflador->Completo())
            throw ErroPlataforma(QStringLiteral("A resposta compactada do servidor %1 está incompleta").arg(m_servidor));
    }
    m_corpo.squeeze(); // gives back the room it did not use
    return std::move(m_corpo);
}
