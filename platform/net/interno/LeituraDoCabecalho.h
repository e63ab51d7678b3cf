#pragma once

#include "SoNoCliente.h"
#include "platform/net/ClienteHttp.h"

// What libcurl read of a head once its blank line came.
struct CabecaDoCurl
{
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> campos; // in the order they came
    QUrl endereco;                               // of the request, after redirects
    qint64 tamanhoDoCurl = -1;                   // libcurl's own reading of the length; -1 without one
};

// The heads of one request's answers, line by line as libcurl hands them
// over: interim answers, the final answer's fields, trailers. libcurl frames
// and parses them; this refuses what libcurl lets through but this program
// must not take as an answer, and tells how the final answer's body ends.
class LeituraDoCabecalho final
{
public:
    enum class Linha { Lida, FimDaCabeca, Invalida };

    // A line as it came, its line break included; `http2` when the
    // connection speaks HTTP/2, as its TLS chose (a status line "HTTP/2" is
    // a lie on any other).
    Linha Ler(QByteArrayView linha, bool http2);
    // The head that the last line ended: an interim answer is remembered, a
    // final one taken. ErroPlataforma when its length or its redirect is not
    // one this program follows.
    void Terminar(CabecaDoCurl cabeca, bool http2);

    // The last final answer, without its body; status 0 while none came.
    RespostaHttp &Resposta() { return m_resposta; }
    const RespostaHttp &Resposta() const { return m_resposta; }
    // The status of the last interim answer, 0 without one.
    int Interino() const { return m_interino; }
    // The final answer's body comes in chunks.
    bool EmPedacos() const { return m_emPedacos; }
    // The final answer's body ends when the connection does.
    bool AteFechar() const { return m_ateFechar; }

private:
    void LerEnquadramento(qint64 tamanhoDoCurl, bool http2);
    void ConferirDestino() const;

    qsizetype m_bytes = 0;
    bool m_esperaStatus = true;
    bool m_podeHaverTrailers = false;
    RespostaHttp m_resposta;
    int m_interino = 0;
    bool m_emPedacos = false;
    bool m_ateFechar = false;
};
