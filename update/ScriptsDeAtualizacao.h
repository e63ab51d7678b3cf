#pragma once

#include "platform/os/ScriptDoSistema.h"

#include <QByteArray>
#include <QString>

// The new executable, beside the program, until the script puts it in place.
inline constexpr auto NomeDoDownloadDaAtualizacao = "novo.upd";
inline constexpr auto NomeDoScriptCmd = "atualizar.cmd";
inline constexpr auto NomeDoScriptSh = "atualizar.sh";

// How often the Windows script tries to put the new executable in place, a
// second apart: an antivirus scanning the new file, or the old program still
// letting go of its own, holds the move back for a few seconds.
inline constexpr int TentativasDaTroca = 30;

// "atualizar.cmd" for the command interpreter, in code page `pagina`, each
// line ending in CR LF: it waits, ends every process running the program's
// image, moves the new executable over the old one in one step (retried
// until it succeeds or the tries run out), starts whichever program is then
// in place, and deletes itself. The executable name stands between double
// quotes with each "%" of it doubled. ErroPlataforma when the page cannot
// hold the name exactly: such a script could not find the file.
QByteArray ScriptCmd(const QString &nomeDoExecutavel, unsigned pagina);

// "atualizar.sh", the same for a POSIX shell: the old program is ended by its
// process id, never by name, and replaced by one rename; every name is
// quoted for the shell.
QByteArray ScriptSh(const QString &nomeDoExecutavel, qint64 idDoProcesso);

// A text as one word of a POSIX shell, whatever it holds.
QString AspasDoShell(const QString &texto);

// The update script for an interpreter, beside the executable.
struct ScriptDeAtualizacao
{
    QString caminho;
    QByteArray conteudo;
    QString linhaDeComando; // starts it, in the executable folder

    bool operator==(const ScriptDeAtualizacao &) const = default;
};
ScriptDeAtualizacao ScriptPara(const InterpretadorDoSistema &sistema, const QString &pastaDoExecutavel, const QString &nomeDoExecutavel);
