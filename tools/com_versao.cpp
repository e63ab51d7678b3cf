// com-versao ENTRADA SAIDA a.b.c.d copies the executable ENTRADA to SAIDA with
// the version a.b.c.d (file and product version) in every fixed version block
// it holds: the Windows version resource, or the block the build embeds on
// other systems. Published builds of the demo and of the tests under Wine are
// made with it. It fails when ENTRADA holds no such block.
#include <array>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// The signature 0xFEEF04BD and the structure version 1.0, little-endian,
// followed by the file version and the product version, 32 bits each half.
constexpr std::string_view InicioDoBloco("\xBD\x04\xEF\xFE\x00\x00\x01\x00", 8);
constexpr std::size_t TamanhoDoBloco = InicioDoBloco.size() + 16;

std::optional<std::array<std::uint16_t, 4>> LerVersao(std::string_view texto)
{
    std::array<std::uint16_t, 4> partes{};
    const char *inicio = texto.data();
    const char *fim = texto.data() + texto.size();
    for (std::size_t i = 0; i < partes.size(); ++i) {
        const auto [apos, erro] = std::from_chars(inicio, fim, partes[i]);
        if (erro != std::errc() || apos == inicio)
            return std::nullopt;
        const bool ultima = i + 1 == partes.size();
        if (ultima ? apos != fim : (apos == fim || *apos != '.'))
            return std::nullopt;
        inicio = apos + 1;
    }
    return partes;
}

void EscreverPalavra(std::string &dados, std::size_t posicao, std::uint32_t valor)
{
    for (int i = 0; i < 4; ++i)
        dados[posicao + i] = char((valor >> (8 * i)) & 0xFF);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::cerr << "uso: com-versao ENTRADA SAIDA a.b.c.d\n";
        return 2;
    }
    const auto versao = LerVersao(argv[3]);
    if (!versao) {
        std::cerr << "com-versao: \"" << argv[3] << "\" não é uma versão a.b.c.d de números até 65535\n";
        return 2;
    }
    std::ifstream entrada(argv[1], std::ios::binary);
    std::ostringstream lido;
    if (!entrada || !(lido << entrada.rdbuf())) {
        std::cerr << "com-versao: não foi possível ler " << argv[1] << '\n';
        return 1;
    }
    std::string dados = std::move(lido).str();
    const std::uint32_t mais = std::uint32_t((*versao)[0]) << 16 | (*versao)[1];
    const std::uint32_t menos = std::uint32_t((*versao)[2]) << 16 | (*versao)[3];
    int blocos = 0;
    for (std::size_t p = dados.find(InicioDoBloco); p != std::string::npos && p + TamanhoDoBloco <= dados.size();
         p = dados.find(InicioDoBloco, p + TamanhoDoBloco)) {
        for (std::size_t metade = 0; metade < 2; ++metade) {
            EscreverPalavra(dados, p + InicioDoBloco.size() + 8 * metade, mais);
            EscreverPalavra(dados, p + InicioDoBloco.size() + 8 * metade + 4, menos);
        }
        ++blocos;
    }
    if (blocos == 0) {
        std::cerr << "com-versao: " << argv[1] << " não tem bloco de versão\n";
        return 1;
    }
    std::ofstream saida(argv[2], std::ios::binary | std::ios::trunc);
    saida.write(dados.data(), std::streamsize(dados.size()));
    if (!saida.flush()) {
        std::cerr << "com-versao: não foi possível gravar " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
