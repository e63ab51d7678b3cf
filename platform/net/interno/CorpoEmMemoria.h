#pragma once

#include "SoNoCliente.h"

#include "Descompressao.h"
#include "platform/net/ClienteHttp.h"

#include <memory>
#include <vector>

// Asked for with every body held in memory, which is decoded here.
inline constexpr auto CodificacoesAceitas = "Accept-Encoding: gzip, deflate";

// A body held in memory, as the receiver of its request: decoded as it
// arrives (Inflador) and kept, never past its ceiling.
class CorpoEmMemoria final
{
public:
    explicit CorpoEmMemoria(qsizetype limite);
    CorpoEmMemoria(const CorpoEmMemoria &) = delete;
    CorpoEmMemoria &operator=(const CorpoEmMemoria &) = delete;

    ReceptorDoCorpo &Receptor() { return m_receptor; }
    // Once the request has ended well: the whole body. ErroPlataforma when a
    // compressed stream stopped short of its end.
    QByteArray Terminar();

private:
    void Comecar(const RespostaHttp &resposta);
    void Inflar(size_t etapa, QByteArrayView dados);
    void Guardar(QByteArrayView dados);

    qsizetype m_limite;
    ReceptorDoCorpo m_receptor;
    QString m_servidor;
    std::vector<std::unique_ptr<Inflador>> m_infladores; // outermost coding first
    QByteArray m_corpo;
};
