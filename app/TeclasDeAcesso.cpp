#include "TeclasDeAcesso.h"

#include <QSet>

QStringList ComTeclasDeAcesso(const QStringList &legendas)
{
    QSet<QChar> usadas;
    QStringList resultado;
    for (const QString &legenda : legendas) {
        auto livre = [&](qsizetype i) { return legenda[i].isLetterOrNumber() && !usadas.contains(legenda[i].toLower()); };
        qsizetype escolhida = -1;
        for (qsizetype i = 0; i < legenda.size() && escolhida < 0; ++i) {
            if ((i == 0 || legenda[i - 1] == u' ') && livre(i))
                escolhida = i;
        }
        for (qsizetype i = 0; i < legenda.size() && escolhida < 0; ++i) {
            if (livre(i))
                escolhida = i;
        }
        QString marcada = legenda;
        marcada.replace(u'&', QStringLiteral("&&"));
        if (escolhida >= 0) {
            usadas.insert(legenda[escolhida].toLower());
            marcada.insert(escolhida + legenda.first(escolhida).count(u'&'), u'&');
        }
        resultado.append(marcada);
    }
    return resultado;
}
