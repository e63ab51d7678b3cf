#include "tests/support/ListaDeEntradas.h"

#include <QtGlobal>

namespace {

int CategoriaDe(const QString &entrada)
{
    for (size_t c = 0; c < NumeroDeCategorias; ++c) {
        if (entrada.startsWith(TabelaDeCategorias()[c].nome + u'-'))
            return int(c);
    }
    qFatal("a entrada \"%s\" não começa com uma categoria e \"-\"", qUtf8Printable(entrada));
}

} // namespace

ListaDeArquivos ListaDeEntradas(const QStringList &entradas)
{
    ListaDeArquivos lista;
    for (qsizetype i = 0; i < entradas.size();) {
        const int categoria = CategoriaDe(entradas[i]);
        const qsizetype prefixo = TabelaDeCategorias()[size_t(categoria)].nome.size() + 1;
        QByteArray corpo;
        for (; i < entradas.size() && CategoriaDe(entradas[i]) == categoria; ++i)
            corpo += entradas[i].sliced(prefixo).toUtf8() + '\n';
        lista.AcrescentarListaArquivo(categoria, corpo, "UTF-8");
    }
    if (EntradasDe(lista) != entradas)
        qFatal("as entradas não voltam da leitura como foram dadas: %s", qUtf8Printable(entradas.join(u'|')));
    return lista;
}

QStringList EntradasDe(const ListaDeArquivos &lista)
{
    QStringList entradas;
    for (qsizetype i = 0; i < lista.size(); ++i)
        entradas.append(lista.at(i));
    return entradas;
}
