#include "platform/os/VersaoArquivo.h"

#include "platform/files/Mapeamento.h"

#include <cstring>

namespace {

const char16_t ChaveDoBloco[16] = u"VS_VERSION_INFO";

QByteArray BytesDaChave()
{
    return QByteArray(reinterpret_cast<const char *>(ChaveDoBloco), sizeof ChaveDoBloco);
}

QByteArray BytesDe(std::uint32_t valor)
{
    return QByteArray(reinterpret_cast<const char *>(&valor), sizeof valor);
}

std::uint32_t PalavraEm(const QByteArray &dados, qsizetype posicao)
{
    std::uint32_t valor = 0;
    std::memcpy(&valor, dados.constData() + posicao, sizeof valor);
    return valor;
}

} // namespace

QByteArray BytesDoBlocoDeVersao(std::uint32_t maisSignificativa, std::uint32_t menosSignificativa)
{
    // Built at run time, never as one constant, so that this reader's own
    // file holds no block of its own.
    return BytesDaChave() + BytesDe(AssinaturaDoBlocoDeVersao) + BytesDe(0x00010000) + BytesDe(maisSignificativa)
        + BytesDe(menosSignificativa) + BytesDe(maisSignificativa) + BytesDe(menosSignificativa);
}

VersaoDoArquivo LerVersaoDoArquivo(const QString &caminho)
{
    // Mapped, not read: the file may be a whole downloaded executable.
    const Mapeamento mapa(caminho);
    if (!mapa.Mapeado() || mapa.Dados().isEmpty())
        return {};
    const QByteArray dados = QByteArray::fromRawData(mapa.Dados().data(), mapa.Dados().size());
    const QByteArray chave = BytesDaChave();
    const QByteArray assinatura = BytesDe(AssinaturaDoBlocoDeVersao);
    constexpr qsizetype tamanho = sizeof(BlocoDeVersaoEmbutido);
    for (qsizetype posicao = dados.indexOf(chave); posicao >= 0; posicao = dados.indexOf(chave, posicao + 1)) {
        const qsizetype fixa = posicao + qsizetype(sizeof ChaveDoBloco);
        const QByteArray aposAChave = dados.mid(fixa, assinatura.size());
        if (!assinatura.startsWith(aposAChave))
            continue; // the key text alone, e.g. this reader's own constant
        if (posicao + tamanho > dados.size())
            return {VersaoDoArquivo::Estado::Ilegivel}; // a block cut off by the end of the file
        return {VersaoDoArquivo::Estado::Lida, PalavraEm(dados, fixa + 8), PalavraEm(dados, fixa + 12)};
    }
    return {};
}
