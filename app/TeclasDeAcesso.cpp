/*
 * Works in two passes: the first strips the marks and reserves the letters that captions ask for,
 * the second finds keys for the rest and writes the marks back. Reserving first keeps an unmarked
 * caption from taking a letter marked further down.
 */
#include "app/TeclasDeAcesso.h"

#include <QSet>

namespace {

struct Legenda
{
    QString texto;        // without marks
    qsizetype tecla = -1; // position of the access key in texto
};

// Only the first mark counts, and a lone "&" at the end stays as text. "A&&B&C" gives the text
// "A&BC" with tecla 3.
Legenda SemMarcas(const QString &legenda)
{
    Legenda l;
    for (qsizetype i = 0; i < legenda.size(); ++i) {
        if (legenda[i] == u'&' && i + 1 < legenda.size()) {
            ++i;
            if (legenda[i] != u'&' && l.tecla < 0)
                l.tecla = l.texto.size();
        }
        l.texto.append(legenda[i]);
    }
    return l;
}

} // namespace

QStringList ComTeclasDeAcesso(const QStringList &legendas)
{
    QSet<QChar> usadas;
    QList<Legenda> itens;
    for (const QString &legenda : legendas) {
        Legenda l = SemMarcas(legenda);
        if (l.tecla >= 0 && (!l.texto[l.tecla].isLetterOrNumber() || usadas.contains(l.texto[l.tecla].toLower())))
            l.tecla = -1;
        if (l.tecla >= 0)
            usadas.insert(l.texto[l.tecla].toLower());
        itens.append(l);
    }
    QStringList resultado;
    for (Legenda &l : itens) {
        const QString &texto = l.texto;
        auto livre = [&](qsizetype i) { return texto[i].isLetterOrNumber() && !usadas.contains(texto[i].toLower()); };
        for (qsizetype i = 0; i < texto.size() && l.tecla < 0; ++i) {
            if ((i == 0 || texto[i - 1] == u' ') && livre(i))
                l.tecla = i;
        }
        for (qsizetype i = 0; i < texto.size() && l.tecla < 0; ++i) {
            if (livre(i))
                l.tecla = i;
        }
        QString marcada = texto;
        marcada.replace(u'&', QStringLiteral("&&"));
        if (l.tecla >= 0) {
            usadas.insert(texto[l.tecla].toLower());
            // Each plain "&" before the key has been doubled, which shifts the key: in "A&BC"
            // position 3 becomes 4, giving "A&&B&C".
            marcada.insert(l.tecla + texto.first(l.tecla).count(u'&'), u'&');
        }
        resultado.append(marcada);
    }
    return resultado;
}
