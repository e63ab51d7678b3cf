#pragma once

#include "SoNoCliente.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <zlib.h>

#include <functional>

// One gzip or deflate stage of a body held in memory. libcurl's own decoder
// cannot tell a stream cut before its end, so bodies in memory are decoded here.
class Inflador final
{
public:
    Inflador(bool deflate, QString servidor) : m_deflate(deflate), m_servidor(std::move(servidor)) {}
    ~Inflador();
    Inflador(const Inflador &) = delete;
    Inflador &operator=(const Inflador &) = delete;

    // Feeds bytes as they arrive; `saida` gets what they unpack to, in order.
    // ErroPlataforma when the stream is corrupt.
    void Alimentar(QByteArrayView entrada, const std::function<void(QByteArrayView)> &saida);
    // At the end of the body: what is still held back goes through.
    void Terminar(const std::function<void(QByteArrayView)> &saida);
    // True when the stream ended where it should (or never began).
    bool Completo() const { return (!m_iniciado && m_primeiro.isEmpty()) || m_fim; }

private:
    void Iniciar(QByteArrayView inicio);
    void Inflar(const std::function<void(QByteArrayView)> &saida);

    bool m_deflate; // else gzip
    QString m_servidor;
    z_stream m_z{};
    bool m_iniciado = false;
    bool m_fim = false;
    QByteArray m_primeiro; // a first byte that came alone
};
