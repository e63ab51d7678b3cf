#include "catalogue/Bloco.h"

#include "catalogue/CaixaAZ.h"

#include <algorithm>

bool TemExtensaoTxt(QStringView chave)
{
    // "txt" holds no ".", "\" or ":", so the extension is ".txt" exactly when
    // the key ends in it.
    if (chave.size() < 4)
        return false;
    const char16_t *ultimas = chave.utf16() + chave.size() - 4;
    constexpr char16_t txt[] = u".txt";
    return std::equal(ultimas, ultimas + 4, txt, [](char16_t c, char16_t t) { return MinusculaAZ(c) == t; });
}

QByteArray Bloco::Linha(qsizetype e) const
{
    QByteArray linha = LinhaDobrada(e).toByteArray();
    const qsizetype inicio = InicioDaLinha(e);
    for (qsizetype i = 0; i < linha.size(); ++i) {
        if (capitais[size_t((inicio + i) / 8)] & (1u << ((inicio + i) % 8)))
            linha[i] = char(linha[i] ^ 0x20);
    }
    return linha;
}
