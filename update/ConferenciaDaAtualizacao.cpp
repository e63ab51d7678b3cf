/*
 * Decides whether a downloaded executable may be used as an update. The caller turns the
 * hexadecimal key into bytes with ChavePublicaDeAtualizacao, checks the file's signature with
 * ConferirArquivo and then compares versions with RecusarSeNaoForMaisNova; each raises
 * ErroPlataforma with the reason when it refuses. Several messages say that the file was deleted,
 * but nothing here deletes it: that is left to the callers.
 */
#include "update/ConferenciaDaAtualizacao.h"

#include "platform/Erro.h"
#include "platform/files/Mapeamento.h"
#include "update/Versao.h"

#include <QDir>

#include <sodium.h>

#include <algorithm>

// libsodium reads exactly this many signature bytes through a bare pointer, so the size checked
// below must be its own.
static_assert(TamanhoDaAssinatura == crypto_sign_BYTES);

namespace {

constexpr qsizetype TamanhoDaChave = crypto_sign_PUBLICKEYBYTES;

} // namespace

QByteArray ChavePublicaDeAtualizacao(const QString &hex)
{
    // QByteArray::fromHex skips characters that are not hex digits instead of failing, so one
    // stray letter among the 64 would yield a shorter key.
    const bool soDigitos = std::all_of(
        hex.begin(), hex.end(), [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); });
    if (hex.size() != 2 * TamanhoDaChave || !soDigitos)
        throw ErroPlataforma(QStringLiteral("a chave pública das atualizações (TAVOLUNE_UPDATE_PUBLIC_KEY) "
                                            "não tem 64 dígitos hexadecimais"));
    const QByteArray chave = QByteArray::fromHex(hex.toLatin1());
    if (chave.count('\0') == chave.size())
        throw ErroPlataforma(QStringLiteral("esta cópia do programa foi compilada sem a chave pública das "
                                            "atualizações, por isso não pode conferir nenhuma"));
    return chave;
}

bool AssinaturaConfere(QByteArrayView dados, QByteArrayView assinatura, QByteArrayView chavePublica)
{
    // Sizes are checked first because the verification takes the signature and the key without
    // their lengths. sodium_init may be called repeatedly and is negative only on failure.
    if (sodium_init() < 0 || assinatura.size() != TamanhoDaAssinatura || chavePublica.size() != TamanhoDaChave)
        return false;
    static const unsigned char vazio = 0; // a valid address for an empty message
    const auto *mensagem = dados.isEmpty() ? &vazio : reinterpret_cast<const unsigned char *>(dados.data());
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(assinatura.data()), mensagem,
                                       static_cast<unsigned long long>(dados.size()),
                                       reinterpret_cast<const unsigned char *>(chavePublica.data()))
        == 0;
}

void ConferirArquivo(const QString &caminho, QByteArrayView assinatura, QByteArrayView chavePublica)
{
    const Mapeamento arquivo(caminho);
    if (!arquivo.Mapeado())
        throw ErroPlataforma(
            QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(QDir::toNativeSeparators(caminho), arquivo.Motivo()));
    // Caught before the signature is checked, since an empty message can be validly signed too.
    if (arquivo.Dados().isEmpty())
        throw ErroPlataforma(QStringLiteral("o arquivo baixado está vazio; ele foi apagado"));
    if (!AssinaturaConfere(arquivo.Dados(), assinatura, chavePublica))
        throw ErroPlataforma(QStringLiteral("a assinatura não confere com o arquivo baixado, que foi apagado"));
}

// Both versions must have been read: without the current one there is nothing to compare with, and
// the update is refused.
void RecusarSeNaoForMaisNova(const VersaoDoArquivo &baixada, const VersaoDoArquivo &atual)
{
    if (baixada.estado != VersaoDoArquivo::Estado::Lida)
        throw ErroPlataforma(QStringLiteral("não foi possível ler a versão do arquivo baixado; ele foi apagado"));
    const QString textoBaixado = TextoDaVersao(baixada.maisSignificativa, baixada.menosSignificativa);
    if (atual.estado != VersaoDoArquivo::Estado::Lida)
        throw ErroPlataforma(QStringLiteral("não foi possível ler a versão atual do programa para compará-la com a baixada (%1); "
                                            "o arquivo baixado foi apagado")
                                 .arg(textoBaixado));
    // The four numbers, first to last, order the versions as one 64-bit number.
    const auto numero = [](const VersaoDoArquivo &versao) { return (quint64(versao.maisSignificativa) << 32) | versao.menosSignificativa; };
    if (numero(baixada) <= numero(atual))
        throw ErroPlataforma(QStringLiteral("a versão baixada (%1) não é mais nova que a atual (%2); "
                                            "o arquivo baixado foi apagado")
                                 .arg(textoBaixado, TextoDaVersao(atual.maisSignificativa, atual.menosSignificativa)));
}
