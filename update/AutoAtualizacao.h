#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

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

// Fetches the new executable into a temporary file beside `destino` (the
// body written as it arrives), then its detached signature, and checks the
// file as read back from disk against it; only then does the file take the
// name `destino`, replacing any file of that name. Raises ErroPlataforma with
// the reason on any failure, leaving no file behind: a cut transfer, a
// signature missing, malformed or not matching; unless the status is 200,
// `destino` then holds that answer's whole body.
void BaixarAtualizacao(ClienteHttp &cliente, const QUrl &executavel, const QUrl &assinatura, const QString &destino,
                       const QByteArray &chavePublica);
