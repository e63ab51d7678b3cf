/*
 * Splits an executable's path at its last separator and makes a display title from the file name.
 */
#include "platform/files/Caminhos.h"

#include <QCoreApplication>

QString CaminhoDoExecutavel()
{
    return QCoreApplication::applicationFilePath();
}

static qsizetype FimDaPasta(const QString &caminho)
{
    // lastIndexOf gives -1 for a separator that is absent, so a bare name yields 0; "C:\app/x.exe"
    // yields max(6, 2) + 1 = 7.
    return std::max(caminho.lastIndexOf(u'/'), caminho.lastIndexOf(u'\\')) + 1;
}

QString PastaDoExecutavel(const QString &caminhoExecutavel)
{
    const QString pasta = caminhoExecutavel.left(FimDaPasta(caminhoExecutavel));
    return pasta.isEmpty() ? QStringLiteral("./") : pasta;
}

QString NomeDoExecutavel(const QString &caminhoExecutavel)
{
    return caminhoExecutavel.mid(FimDaPasta(caminhoExecutavel));
}

QString TituloDaAplicacao(const QString &nomeExecutavel)
{
    const qsizetype ponto = nomeExecutavel.indexOf(u'.');
    const QString base = ponto < 0 ? nomeExecutavel : nomeExecutavel.left(ponto);
    return base.left(1) + base.mid(1).toLower();
}
