/*
 * Inflates a gzip or deflate body piece by piece, handing the output to a callback in blocks of at
 * most 64 KiB. Alimentar sets zlib up once it has enough input to choose the format, then runs
 * Inflar on each piece; Terminar, meant for after the last piece, decodes a lone byte still held
 * back. The zlib state and end-of-stream flag persist between calls.
 */
#include "Descompressao.h"

#include "platform/Erro.h"

namespace {

QString Corrompida(const QString &servidor)
{
    return QStringLiteral("A resposta compactada do servidor %1 está corrompida").arg(servidor);
}

} // namespace

Inflador::~Inflador()
{
    if (m_iniciado)
        inflateEnd(&m_z);
}

void Inflador::Terminar(const std::function<void(QByteArrayView)> &saida)
{
    if (!m_iniciado && !m_primeiro.isEmpty()) {
        const QByteArray sozinho = std::exchange(m_primeiro, {});
        Iniciar(sozinho);
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(sozinho.data()));
        m_z.avail_in = uInt(sozinho.size());
        Inflar(saida);
    }
}

void Inflador::Iniciar(QByteArrayView inicio)
{
    // "deflate" should be zlib-wrapped, but some servers send it raw.
    const auto b0 = uchar(inicio[0]);
    // A zlib header has 8 in its low nibble and is a multiple of 31 as a big-endian pair: 78 9C is
    // 30876 = 31 * 996. A lone byte counts as zlib.
    const bool zlib = inicio.size() < 2 || ((b0 & 0x0F) == 8 && ((b0 << 8) | uchar(inicio[1])) % 31 == 0);
    // Negative window bits mean raw deflate; adding 16 means gzip.
    if (inflateInit2(&m_z, m_deflate ? (zlib ? 15 : -15) : 15 + 16) != Z_OK)
        throw ErroPlataforma(QStringLiteral("Falha ao descompactar a resposta do servidor %1").arg(m_servidor));
    m_iniciado = true;
}

void Inflador::Alimentar(QByteArrayView entrada, const std::function<void(QByteArrayView)> &saida)
{
    if (entrada.isEmpty())
        return;
    QByteArray inicio;
    if (!m_iniciado) {
        // The kind of deflate shows in the first two bytes, which may arrive apart.
        if (m_deflate && m_primeiro.isEmpty() && entrada.size() < 2) {
            m_primeiro = entrada.toByteArray();
            return;
        }
        if (!m_primeiro.isEmpty()) {
            // The joined bytes live in inicio, outside this block, because entrada and next_in
            // point into them until Inflar returns.
            inicio = std::exchange(m_primeiro, {}) + entrada.toByteArray();
            entrada = inicio;
        }
        Iniciar(entrada);
    }
    m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(entrada.data()));
    m_z.avail_in = uInt(entrada.size());
    Inflar(saida);
}

void Inflador::Inflar(const std::function<void(QByteArrayView)> &saida)
{
    while (m_z.avail_in > 0) {
        // Reached only with input left over, so a stream ending exactly with its piece is not
        // reset; for deflate, leftover bytes count as corruption.
        if (m_fim) { // a further gzip member follows
            if (m_deflate || inflateReset(&m_z) != Z_OK)
                throw ErroPlataforma(Corrompida(m_servidor));
            m_fim = false;
        }
        char bloco[64 * 1024];
        m_z.next_out = reinterpret_cast<Bytef *>(bloco);
        m_z.avail_out = sizeof bloco;
        const int r = inflate(&m_z, Z_NO_FLUSH);
        if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR)
            throw ErroPlataforma(Corrompida(m_servidor));
        saida(QByteArrayView(bloco, qsizetype(sizeof bloco - m_z.avail_out)));
        m_fim = r == Z_STREAM_END;
    }
}
