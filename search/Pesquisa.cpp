#include "Pesquisa.h"

#include "CaixaAZ.h"
#include "Catalogo.h"

namespace {

inline char16_t Dobrar(char16_t c)
{
    const char16_t minuscula = MinusculaAZ(c);
    return minuscula == u'_' ? u' ' : minuscula;
}

void DobrarEm(QStringView texto, char16_t *saida)
{
    const char16_t *entrada = texto.utf16();
    for (qsizetype i = 0; i < texto.size(); ++i)
        saida[i] = Dobrar(entrada[i]);
}

} // namespace

QString NormalizarTexto(QStringView texto)
{
    QString dobrada(texto.size(), Qt::Uninitialized);
    DobrarEm(texto, reinterpret_cast<char16_t *>(dobrada.data()));
    return dobrada;
}

QStringView AparaTexto(QStringView texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto[inicio].unicode() <= 0x20)
        ++inicio;
    while (fim > inicio && texto[fim - 1].unicode() <= 0x20)
        --fim;
    return texto.sliced(inicio, fim - inicio);
}

QList<QStringView> CortarPalavras(QStringView texto)
{
    QList<QStringView> palavras;
    for (QStringView palavra : texto.tokenize(u' ', Qt::SkipEmptyParts))
        palavras.append(palavra);
    return palavras;
}

bool TemExtensaoTxt(QStringView chave)
{
    // "txt" holds no ".", "\" or ":", so the extension is ".txt" exactly when
    // the key ends in it.
    return chave.size() >= 4 && IguaisSemCaixaAZ(chave.last(4), u".txt");
}

Consulta::Consulta(QStringView textoDaConsulta)
{
    const QStringView aparada = AparaTexto(textoDaConsulta);
    m_vazia = aparada.isEmpty();
    m_dobrada = NormalizarTexto(aparada);
    m_palavras = CortarPalavras(m_dobrada);
}

bool Consulta::CorrespondeChave(QStringView chave) const
{
    // A query word holds no blank, so it lies inside some blank-free word of
    // the folded key exactly when it occurs anywhere in the folded key.
    if (m_chaveDobrada.size() < size_t(chave.size()))
        m_chaveDobrada.resize(size_t(chave.size()) * 2);
    DobrarEm(chave, m_chaveDobrada.data());
    const QStringView dobrada(m_chaveDobrada.data(), chave.size());
    for (QStringView palavra : m_palavras) {
        if (!dobrada.contains(palavra))
            return false;
    }
    return true;
}

QStringList Pesquisar(const QStringList &catalogo, const Consulta &consulta)
{
    QStringList resultados;
    for (const QString &linha : catalogo) {
        const auto entrada = LerEntrada(linha);
        if (!entrada || TemExtensaoTxt(entrada->chave) || !consulta.CorrespondeChave(entrada->chave))
            continue;
        resultados.append(entrada->chave.toString());
    }
    return resultados;
}
