#pragma once

#include "SoNoCliente.h"

#include <QString>
#include <QUrl>

#include <curl/curl.h>

// The user's sentences for what can go wrong in a request, one place for all.

QString EncerrouAntes(const QString &servidor);
QString SoHttps(const QUrl &endereco);
QString TempoEsgotado(int tempoLimiteMs, const QString &servidor);
QString TempoEsgotadoNaConexaoSegura(int tempoLimiteMs, const QString &servidor);
QString PassouDoLimite(const QString &servidor, qsizetype limite);
QString RedeIndisponivel();
QString SoRespostaProvisoria(const QString &servidor, int status);

// How far the request's connection had come.
struct EtapaDaConexao
{
    bool tlsComecou = false; // the connection stands and its TLS handshake began
    bool seguro = false;     // the TLS handshake with the server ended
};

// What libcurl reported about a failed request, and where it was going.
struct FalhaDoCurl
{
    EtapaDaConexao etapa;
    long verificacao = 0;        // OpenSSL's verdict on the certificate (X509_V_*), 0 when fine
    bool lendoCabecalho = false; // no body had begun
    CURLcode codigo = CURLE_OK;
    QString detalhe; // libcurl's own text
    QString servidor;
    QString proxy;            // host of the proxy in use; empty when direct
    long respostaDoProxy = 0; // its answer to CONNECT
    long erroDoSistema = 0;   // errno (or the socket error) of a failed connect
    int tempoLimiteMs = 0;
};
QString MensagemDaFalha(const FalhaDoCurl &falha);
