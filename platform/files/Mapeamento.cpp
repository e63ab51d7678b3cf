/*
 * Opens a file and maps all of it on construction; each early return on failure leaves m_mapeado
 * false, which callers must check before trusting Dados().
 */
#include "platform/files/Mapeamento.h"

Mapeamento::Mapeamento(const QString &caminho) : m_arquivo(caminho)
{
    if (!m_arquivo.open(QIODevice::ReadOnly))
        return;
    const qint64 tamanho = m_arquivo.size();
    if (tamanho == 0) { // nothing to map: mapping no bytes fails
        m_mapeado = true;
        return;
    }
    m_mapa = m_arquivo.map(0, tamanho);
    if (m_mapa == nullptr)
        return;
    m_dados = QByteArrayView(m_mapa, tamanho);
    m_mapeado = true;
}

Mapeamento::~Mapeamento()
{
    // Runs before the members are destroyed, so the file is still open here.
    if (m_mapa != nullptr)
        m_arquivo.unmap(m_mapa);
}
