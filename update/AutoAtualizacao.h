#pragma once

#include "platform/os/VersaoArquivo.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <memory>

class ClienteHttp;
class Dialogs;
struct Configuracao;
struct Servicos;

// The published executable on the maker's server, whose address ends in
// "/", and its detached signature: 64 raw bytes.
QUrl EnderecoDoExecutavelNovo(const QString &servidor);
QUrl EnderecoDaAssinatura(const QString &servidor);

// Where the signature of a downloaded executable is kept beside it.
QString CaminhoDaAssinatura(const QString &download);

// Fetches the new executable into a temporary file beside `destino` (the
// body written as it arrives), then its detached signature, and checks the
// file as read back from disk against it and its version against the
// running one's; only then does the file take the name `destino`, replacing
// any file of that name, and the signature is kept beside it
// (CaminhoDaAssinatura). Raises ErroPlataforma with the reason on any
// failure, leaving no file behind: a cut transfer, a signature missing,
// malformed or not matching, a version not above `versaoAtual`; unless the
// status is 200, `destino` then holds that answer's whole body.
void BaixarAtualizacao(ClienteHttp &cliente, const QUrl &executavel, const QUrl &assinatura, const QString &destino,
                       const QByteArray &chavePublica, const VersaoDoArquivo &versaoAtual);

// Starts the command line as a hidden process in `pastaDoExecutavel` and
// returns at once; "Erro ao iniciar o processo." when it cannot be started.
void ExecutarComando(Dialogs &dialogs, const QString &linhaDeComando, const QString &pastaDoExecutavel);

// What outlives one attempt of the self-update: its client, made through the
// factory by the first attempt that fetches anything and kept for the run,
// so that a later attempt sends the cookies that earlier answers set and
// reuses the connections. A failure to make it fails that attempt alone.
struct SessaoDaAtualizacao
{
    std::unique_ptr<ClienteHttp> cliente;
};

// The self-update as its menu item runs it: the script built first (a name
// it cannot hold stops the update there), the key read, the new executable
// fetched beside the program and checked, then the script written and
// started. True when the program must now end, also when the script could
// not be started (its message was shown); false after "⚠ Erro ao baixar
// atualização: " and the reason, the program going on.
bool AtualizarPrograma(const Servicos &servicos, SessaoDaAtualizacao &sessao, const Configuracao &configuracao);

// At start-up: a "novo.upd" still beside the program is an update that its
// script could not put in place. When its signature and its version (above
// this program's) still hold, the user is told so, and that the update can
// be tried again; any other such file is not one this program fetched and
// goes without a word. Either way it is removed with its signature, so the
// message comes once.
void AvisarAtualizacaoNaoInstalada(Dialogs &dialogs, const Configuracao &configuracao);
