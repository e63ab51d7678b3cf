#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// The file version of an executable, as its version resource holds it: two
// 32-bit halves, each with two 16-bit numbers.
struct VersaoDoArquivo
{
    enum class Estado {
        SemInformacao, // no version block, or its size cannot be told
        Ilegivel,      // a block that cannot be loaded or queried
        Lida,
    };
    Estado estado = Estado::SemInformacao;
    std::uint32_t maisSignificativa = 0;
    std::uint32_t menosSignificativa = 0;

    bool operator==(const VersaoDoArquivo &) const = default;
};

VersaoDoArquivo LerVersaoDoArquivo(const QString &caminho);

#ifndef _WIN32
// Layout of the block the build embeds in the executable on systems without
// version resources: a UTF-16 key followed by the fixed part of a Windows
// version resource (signature, structure version, file and product version).
struct BlocoDeVersaoEmbutido
{
    char16_t chave[16];
    std::uint32_t assinatura;
    std::uint32_t versaoDaEstrutura;
    std::uint32_t arquivoMaisSignificativa;
    std::uint32_t arquivoMenosSignificativa;
    std::uint32_t produtoMaisSignificativa;
    std::uint32_t produtoMenosSignificativa;
};
inline constexpr std::uint32_t AssinaturaDoBlocoDeVersao = 0xFEEF04BD;

// The bytes of such a block, for writing files that carry a version.
QByteArray BytesDoBlocoDeVersao(std::uint32_t maisSignificativa, std::uint32_t menosSignificativa);
#endif
