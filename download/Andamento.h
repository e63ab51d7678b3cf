#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Sizes as Windows Explorer shows them to its users: units of 1,024 bytes,
// one decimal with the comma ("512 bytes", "1,0 KB", "312,4 MB", "2,0 GB").
QString TextoDoTamanho(qint64 bytes);

// "faltam 25 s", "faltam 3 min 32 s", "faltam 12 min", "faltam 1 h 05 min":
// seconds under ten minutes, whole minutes up to an hour, then hours and minutes.
QString TextoDoTempoRestante(qint64 segundos);

// The words inside the bar while bytes arrive: "38% · 312,4 de 820,0 MB ·
// 2,4 MB/s · faltam 3 min 32 s"; "312,4 MB · 2,4 MB/s" without a total (a
// negative one); no speed while none is known, no time left while nothing
// moves or nothing is left.
QString TextoDoAndamento(qint64 lidos, qint64 total, std::optional<double> bytesPorSegundo);

// The words while a continuation waits `restanteMs` before its try, counting
// down whole seconds: "38% · 312,4 de 820,0 MB · conexão perdida, nova
// tentativa em 8 s".
QString TextoDaEspera(qint64 lidos, qint64 total, qint64 restanteMs);

// The words as a place with too little room for them has room: the sizes go
// first (the share, the speed, the time left and a countdown stay). What
// still does not fit is the caller's to cut.
QString TextoMaisCurto(const QString &texto, const std::function<bool(const QString &)> &cabe);

// The speed over the last few seconds, from the bytes received so far at
// moments of one clock: a moving average, which falls to 0 when the line
// stalls, unlike the whole download's.
class MediaDeVelocidade final
{
public:
    void Registrar(qint64 agoraMs, qint64 bytes);
    // None before a second has been measured.
    std::optional<double> BytesPorSegundo(qint64 agoraMs) const;

private:
    struct Amostra
    {
        qint64 ms;
        qint64 bytes;
    };
    QList<Amostra> m_amostras; // a few per second, back to the average's span
};

// What the bar shows of one download at a moment.
struct ProgressoDoDownload
{
    enum class Estado {
        Parado,    // before the first answer and after the end: an empty bar without words
        Recebendo, // the file's bytes arrive
        Esperando, // the line dropped and a continuation waits for its try
    };
    int posicao = 0; // 0 to 100
    QString texto;
    Estado estado = Estado::Parado;

    bool operator==(const ProgressoDoDownload &) const = default;
};

// The transfer's reports of one download, told at moments of one clock, as
// the bar shows them at any later moment.
class AndamentoDoDownload final
{
public:
    // The bytes received so far of a file of `esperado` bytes (unknown when not above 0).
    void Recebidos(qint64 agoraMs, qint64 esperado, qint64 lidos);
    // The line dropped; the next try comes `esperaMs` from now.
    void Esperando(qint64 agoraMs, int esperaMs);
    ProgressoDoDownload Agora(qint64 agoraMs) const;

private:
    bool m_recebeu = false;
    qint64 m_esperado = 0;
    qint64 m_lidos = 0;
    std::optional<qint64> m_tentativaEmMs; // while a continuation waits
    MediaDeVelocidade m_velocidade;
};
