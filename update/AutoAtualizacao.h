#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include "VersaoArquivo.h"

class ClienteHttp;

inline constexpr auto NomeDoDownloadDaAtualizacao = "novo.upd";

// "atualizar.cmd" for the command interpreter, in code page `pagina`: seven
// lines, each ending in CR LF, with the executable name between double
// quotes and each "%" of it doubled. ErroPlataforma when the page cannot
// hold the name exactly: such a script could not find the file.
QByteArray ScriptCmd(const QString &nomeDoExecutavel, unsigned pagina);

// "atualizar.sh", the same seven steps for a POSIX shell. The old program is
// ended by its process id, never by name; every name is quoted for the shell.
QByteArray ScriptSh(const QString &nomeDoExecutavel, qint64 idDoProcesso);

// A text as one word of a POSIX shell, whatever it holds.
QString AspasDoShell(const QString &texto);

// The update script of the system the program runs on, beside the executable.
struct ScriptDeAtualizacao
{
    QString caminho;
    QByteArray conteudo;
    QString linhaDeComando; // starts it, in the executable folder
};
ScriptDeAtualizacao ScriptDesteSistema(const QString &pastaDoExecutavel, const QString &nomeDoExecutavel);

// The 32 bytes of a public key given as 64 hex digits. ErroPlataforma when
// the text is not one, or is the build's all-zero placeholder.
QByteArray ChavePublicaDeAtualizacao(const QString &hex);

// True when `assinatura` is the Ed25519 signature of exactly `dados` by the
// holder of `chavePublica` (plain Ed25519, as `openssl pkeyutl -sign -rawin` makes).
bool AssinaturaConfere(QByteArrayView dados, QByteArrayView assinatura, QByteArrayView chavePublica);

// Raises ErroPlataforma unless the downloaded build's file version is above
// the running one's: an older build the maker once signed, replayed by a
// server or a mirror, must not come back. A version that cannot be read, on
// either side, cannot be shown to be newer.
void RecusarSeNaoForMaisNova(const VersaoDoArquivo &baixada, const VersaoDoArquivo &atual);

// Fetches the new executable into `destino` (created anew, the body written
// as it arrives), then its detached signature, and checks the file as read
// back from disk against it, then its version against `versaoAtual`.
// Raises ErroPlataforma with the reason on any failure: unless the status is
// 200 (the file then keeps the answer's body), or when the signature is
// missing, malformed or does not match, or the version is not newer (the
// file is then removed).
void BaixarAtualizacao(ClienteHttp &cliente, const QUrl &executavel, const QUrl &assinatura, const QString &destino,
                       const QByteArray &chavePublica, const VersaoDoArquivo &versaoAtual);
