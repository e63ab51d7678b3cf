#include "update/ScriptsDeAtualizacao.h"

#include "platform/Erro.h"
#include "platform/os/PaginaDeCodigo.h"

#include <QFile>

namespace {

QByteArray Linhas(std::initializer_list<QByteArray> linhas, const char *fimDeLinha)
{
    QByteArray script;
    for (const QByteArray &linha : linhas)
        script += linha + fimDeLinha;
    return script;
}

} // namespace

QByteArray ScriptCmd(const QString &nomeDoExecutavel, unsigned pagina)
{
    QString nome = nomeDoExecutavel;
    nome.replace(u'%', QStringLiteral("%%")); // a script expands %…%, even between quotes
    const std::optional<std::string> codificado = CodificarNaPagina(nome.toStdU16String(), pagina);
    if (!codificado)
        throw ErroPlataforma(QStringLiteral("o nome do programa \"%1\" não pode ser escrito na página de código %2 "
                                            "do console; renomeie o arquivo e tente de novo")
                                 .arg(nomeDoExecutavel)
                                 .arg(pagina));
    const QByteArray entreAspas = '"' + QByteArray::fromStdString(*codificado) + '"';
    const QByteArray novo = NomeDoDownloadDaAtualizacao;
    // taskkill by image name, not by process id: Windows keeps a running
    // executable locked, so every process still running this file, whoever
    // started it, must end before the move can work. "move /y" replaces the
    // old file in one step or leaves it whole, so there is always a program
    // to start; the new file is gone exactly when the move has happened.
    return Linhas({"@echo off", "timeout /t 2 >nul", "taskkill /f /im " + entreAspas, "set tentativas=0", ":trocar",
                   "move /y " + novo + ' ' + entreAspas + " >nul", "if not exist " + novo + " goto iniciar", "set /a tentativas+=1",
                   "if %tentativas% geq " + QByteArray::number(TentativasDaTroca) + " goto iniciar", "timeout /t 1 >nul", "goto trocar",
                   ":iniciar", "start \"\" " + entreAspas, QByteArray("del ") + NomeDoScriptCmd},
                  "\r\n");
}

QString AspasDoShell(const QString &texto)
{
    QString citado = texto;
    citado.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + citado + u'\'';
}

QByteArray ScriptSh(const QString &nomeDoExecutavel, qint64 idDoProcesso)
{
    // "./" keeps a name that starts with "-" from reading as an option, and
    // the new program from being looked up in PATH. The new file already has
    // the old one's mode, and mv renames it over the old one in one step.
    const QByteArray nome = QFile::encodeName(AspasDoShell(QStringLiteral("./") + nomeDoExecutavel));
    return Linhas({"#!/bin/sh", "sleep 2", "kill -9 " + QByteArray::number(idDoProcesso) + " 2>/dev/null",
                   "mv -f " + QByteArray(NomeDoDownloadDaAtualizacao) + ' ' + nome, nome + " &", QByteArray("rm -f ") + NomeDoScriptSh},
                  "\n");
}

ScriptDeAtualizacao ScriptPara(const InterpretadorDoSistema &sistema, const QString &pastaDoExecutavel, const QString &nomeDoExecutavel)
{
    switch (sistema.tipo) {
    case InterpretadorDoSistema::Tipo::Cmd: {
        const QString caminho = pastaDoExecutavel + QLatin1String(NomeDoScriptCmd);
        return {caminho, ScriptCmd(nomeDoExecutavel, sistema.paginaDeCodigo), u'"' + QString(caminho).replace(u'/', u'\\') + u'"'};
    }
    case InterpretadorDoSistema::Tipo::Sh: break;
    }
    const QString caminho = pastaDoExecutavel + QLatin1String(NomeDoScriptSh);
    return {caminho, ScriptSh(nomeDoExecutavel, sistema.idDoProcesso), QStringLiteral("/bin/sh ") + AspasDoShell(caminho)};
}
