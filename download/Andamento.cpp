#include "download/Andamento.h"

#include "download/Download.h"

#include <QStringBuilder>

#include <cmath>

namespace {

// The average reaches back this far; a sample is kept at most this often;
// a speed needs at least this long to be told.
constexpr qint64 JanelaMs = 5000;
constexpr qint64 IntervaloMs = 250;
constexpr qint64 MinimoMs = 1000;

const QString Separador = QStringLiteral(" \u00B7 ");

struct Unidade
{
    qint64 bytes; // 0: counted in bytes
    QString nome;
};

// The largest unit in which `bytes` stays below 1.024 of it once rounded, up to GB.
Unidade UnidadeDe(qint64 bytes)
{
    if (bytes < 1024)
        return {0, QStringLiteral("bytes")};
    const Unidade unidades[] = {
        {1024, QStringLiteral("KB")}, {1024 * 1024, QStringLiteral("MB")}, {1024 * 1024 * 1024, QStringLiteral("GB")}};
    for (const Unidade &u : unidades) {
        if (std::round(double(bytes) / double(u.bytes) * 10.0) < 1024 * 10 || u.bytes == unidades[2].bytes)
            return u;
    }
    return unidades[2];
}

QString Numero(qint64 bytes, const Unidade &unidade)
{
    if (unidade.bytes == 0)
        return QString::number(bytes);
    return QString::number(std::round(double(bytes) / double(unidade.bytes) * 10.0) / 10.0, 'f', 1).replace(u'.', u',');
}

// "38% · 312,4 de 820,0 MB", or "312,4 MB" without a total.
QString TextoDaParte(qint64 lidos, qint64 total)
{
    if (total <= 0)
        return TextoDoTamanho(lidos);
    const Unidade unidade = UnidadeDe(total);
    return QString::number(PosicaoDoProgresso(total, lidos)) % QStringLiteral("%") % Separador % Numero(lidos, unidade)
        % QStringLiteral(" de ") % Numero(total, unidade) % u' ' % unidade.nome;
}

QString DoisAlgarismos(qint64 n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

} // namespace

QString TextoMaisCurto(const QString &texto, const std::function<bool(const QString &)> &cabe)
{
    QStringList partes = texto.split(Separador);
    QString curto = texto;
    while (!cabe(curto) && partes.size() > 2) {
        partes.removeAt(1);
        curto = partes.join(Separador);
    }
    return curto;
}

QString TextoDoTamanho(qint64 bytes)
{
    const Unidade unidade = UnidadeDe(bytes);
    return Numero(bytes, unidade) % u' ' % unidade.nome;
}

QString TextoDoTempoRestante(qint64 segundos)
{
    if (segundos < 60)
        return QStringLiteral("faltam ") % QString::number(segundos) % QStringLiteral(" s");
    if (segundos < 10 * 60) {
        const QString minutos = QStringLiteral("faltam ") % QString::number(segundos / 60) % QStringLiteral(" min");
        return segundos % 60 == 0 ? minutos : minutos % u' ' % DoisAlgarismos(segundos % 60) % QStringLiteral(" s");
    }
    const qint64 minutos = (segundos + 30) / 60;
    if (minutos < 60)
        return QStringLiteral("faltam ") % QString::number(minutos) % QStringLiteral(" min");
    const QString horas = QStringLiteral("faltam ") % QString::number(minutos / 60) % QStringLiteral(" h");
    return minutos % 60 == 0 ? horas : horas % u' ' % DoisAlgarismos(minutos % 60) % QStringLiteral(" min");
}

QString TextoDoAndamento(qint64 lidos, qint64 total, std::optional<double> bytesPorSegundo)
{
    QString texto = TextoDaParte(lidos, total);
    if (!bytesPorSegundo)
        return texto;
    texto += Separador % TextoDoTamanho(std::llround(*bytesPorSegundo)) % QStringLiteral("/s");
    if (total > 0 && lidos<total && * bytesPorSegundo> 0)
        texto += Separador % TextoDoTempoRestante(qint64(std::ceil(double(total - lidos) / *bytesPorSegundo)));
    return texto;
}

QString TextoDaEspera(qint64 lidos, qint64 total, qint64 restanteMs)
{
    // Once the wait is over the try may still take its time to connect.
    const QString tentativa = restanteMs > 0
        ? QStringLiteral("nova tentativa em ") % QString::number((restanteMs + 999) / 1000) % QStringLiteral(" s")
        : QStringLiteral("tentando novamente");
    return TextoDaParte(lidos, total) % Separador % QStringLiteral("conexão perdida, ") % tentativa;
}

void MediaDeVelocidade::Registrar(qint64 agoraMs, qint64 bytes)
{
    // Reports closer together than the interval move the last sample on: the
    // list stays short and always ends in the last report.
    if (m_amostras.size() >= 2 && m_amostras.last().ms - m_amostras[m_amostras.size() - 2].ms < IntervaloMs)
        m_amostras.last() = {agoraMs, bytes};
    else
        m_amostras.append({agoraMs, bytes});
    // One sample at or before the span's start stays: the average reaches back to it.
    while (m_amostras.size() >= 2 && m_amostras[1].ms <= agoraMs - JanelaMs)
        m_amostras.removeFirst();
}

std::optional<double> MediaDeVelocidade::BytesPorSegundo(qint64 agoraMs) const
{
    if (m_amostras.isEmpty())
        return std::nullopt;
    // The bytes at the span's start, between the samples around it; the
    // first sample when the download is younger than the span.
    const qint64 inicio = agoraMs - JanelaMs;
    Amostra base = m_amostras.first();
    for (qsizetype i = 0; i < m_amostras.size() && m_amostras[i].ms <= inicio; ++i) {
        base = {inicio, m_amostras[i].bytes};
        if (i + 1 < m_amostras.size()) {
            const Amostra &antes = m_amostras[i];
            const Amostra &depois = m_amostras[i + 1];
            base.bytes += qint64(double(depois.bytes - antes.bytes) * double(inicio - antes.ms) / double(depois.ms - antes.ms));
        }
    }
    const qint64 decorridos = agoraMs - base.ms;
    if (decorridos < MinimoMs)
        return std::nullopt;
    // A download that started over counts from nothing again.
    return double(std::max<qint64>(0, m_amostras.last().bytes - base.bytes)) * 1000.0 / double(decorridos);
}

void AndamentoDoDownload::Recebidos(qint64 agoraMs, qint64 esperado, qint64 lidos)
{
    m_recebeu = true;
    m_esperado = esperado;
    m_lidos = lidos;
    m_tentativaEmMs.reset();
    m_velocidade.Registrar(agoraMs, lidos);
}

void AndamentoDoDownload::Esperando(qint64 agoraMs, int esperaMs)
{
    m_tentativaEmMs = agoraMs + esperaMs;
}

ProgressoDoDownload AndamentoDoDownload::Agora(qint64 agoraMs) const
{
    if (!m_recebeu)
        return {};
    const int posicao = PosicaoDoProgresso(m_esperado, m_lidos);
    if (m_tentativaEmMs)
        return {posicao, TextoDaEspera(m_lidos, m_esperado, *m_tentativaEmMs - agoraMs), ProgressoDoDownload::Estado::Esperando};
    return {posicao, TextoDoAndamento(m_lidos, m_esperado, m_velocidade.BytesPorSegundo(agoraMs)), ProgressoDoDownload::Estado::Recebendo};
}
