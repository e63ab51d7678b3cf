#pragma once

#include "VersaoArquivo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QUrl>

#include <functional>

class ClienteHttp;
class Dialogs;

inline constexpr auto NomeDoDownloadDaAtualizacao = "novo.upd";

// The published executable on the maker's server, whose address ends in
// "/", and its detached signature: 64 raw bytes.
QUrl EnderecoDoExecutavelNovo(const QString &servidor);
QUrl EnderecoDaAssinatura(const QString &servidor);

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

// Fetches the new executable into a temporary file beside `destino` (the
// body written as it arrives), then its detached signature, and checks the
// file as read back from disk against it and its version against the
// running one's; only then does the file take the
// name `destino`, replacing any file of that name. Raises ErroPlataforma with
// the reason on any failure, leaving no file behind: a cut transfer, a
// signature missing, malformed or not matching, a version not above
// `versaoAtual`; unless the status is 200, `destino` then holds that
// answer's whole body.
void BaixarAtualizacao(ClienteHttp &cliente, const QUrl &executavel, const QUrl &assinatura, const QString &destino,
                       const QByteArray &chavePublica, const VersaoDoArquivo &versaoAtual);

// Starts the command line as a hidden process in `pastaDoExecutavel` and
// returns at once; "Erro ao iniciar o processo." when it cannot be started.
void ExecutarComando(Dialogs &dialogs, const QString &linhaDeComando, const QString &pastaDoExecutavel);

// The self-update as its menu item runs it: the script built first (a name
// it cannot hold stops the update there), the key read, the new executable
// fetched beside the program and checked, then the script written and
// started. `cliente` gives the client at its first use, so that a failure to
// make one is reported like the update's other failures. True when the
// program must now end, also when the script could not be started (its
// message was shown); false after "⚠ Erro ao baixar atualização: " and the
// reason, the program going on.
bool AtualizarPrograma(Dialogs &dialogs, const std::function<ClienteHttp &()> &cliente, const QString &caminhoExecutavel,
                       const QString &chavePublicaHex, const QString &servidor);
