#pragma once

#include "platform/os/VersaoArquivo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// An Ed25519 signature: 64 raw bytes.
inline constexpr qsizetype TamanhoDaAssinatura = 64;

// The 32 bytes of a public key given as 64 hex digits. ErroPlataforma when
// the text is not one, or is the build's all-zero placeholder.
QByteArray ChavePublicaDeAtualizacao(const QString &hex);

// True when `assinatura` is the Ed25519 signature of exactly `dados` by the
// holder of `chavePublica` (plain Ed25519, as `openssl pkeyutl -sign -rawin` makes).
bool AssinaturaConfere(QByteArrayView dados, QByteArrayView assinatura, QByteArrayView chavePublica);

// Raises ErroPlataforma unless the file at `caminho`, as stored on disk, is
// not empty and carries `assinatura` by `chavePublica`.
void ConferirArquivo(const QString &caminho, QByteArrayView assinatura, QByteArrayView chavePublica);

// Raises ErroPlataforma unless the downloaded build's file version is above
// the running one's: an older build the maker once signed, replayed by a
// server or a mirror, must not come back. A version that cannot be read, on
// either side, cannot be shown to be newer.
void RecusarSeNaoForMaisNova(const VersaoDoArquivo &baixada, const VersaoDoArquivo &atual);
