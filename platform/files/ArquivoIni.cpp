/*
 * Reads and changes single values in an INI file kept as raw bytes. The content is first cut into
 * lines held as byte offsets, then one search finds the section, the key and the place where a new
 * key would go. Reading takes the text after the equals sign; writing splices one entry in at
 * those offsets, so the other bytes are never rebuilt. The file functions wrap these two in-memory
 * operations with loading and a guarded save.
 */
#include "platform/files/ArquivoIni.h"

#include "platform/Erro.h"
#include "platform/files/GravacaoSegura.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <optional>

namespace {

// Offsets into the content, valid only for the bytes they were computed from. For "a\r\nb" the
// first line has 0, 1 and 3. The last two are equal only when the content ends without a line
// break.
struct Linha
{
    qsizetype inicio;  // first byte of the line
    qsizetype fim;     // first byte of its line ending
    qsizetype proxima; // first byte of the next line
};

QList<Linha> Linhas(const QByteArray &conteudo)
{
    QList<Linha> linhas;
    // Skips a UTF-8 byte order mark, which would otherwise hide the '[' of a header on the first
    // line.
    qsizetype i = conteudo.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < conteudo.size()) {
        Linha linha{i, i, i};
        while (linha.fim < conteudo.size() && conteudo[linha.fim] != '\r' && conteudo[linha.fim] != '\n')
            ++linha.fim;
        linha.proxima = linha.fim;
        // CR, LF and the pair CR LF each count as one ending, so the pair does not produce an
        // extra blank line.
        if (linha.proxima < conteudo.size() && conteudo[linha.proxima] == '\r')
            ++linha.proxima;
        if (linha.proxima < conteudo.size() && conteudo[linha.proxima] == '\n')
            ++linha.proxima;
        linhas.append(linha);
        i = linha.proxima;
    }
    return linhas;
}

QByteArray Texto(const QByteArray &conteudo, const Linha &linha)
{
    return conteudo.mid(linha.inicio, linha.fim - linha.inicio).trimmed();
}

bool Iguais(const QByteArray &a, const QByteArray &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section's name when the line opens one.
std::optional<QByteArray> Secao(const QByteArray &texto)
{
    if (!texto.startsWith('['))
        return std::nullopt;
    // Without a closing bracket the length is -1, which takes the rest of the line: "[Geral" gives
    // "Geral". Text after the bracket is ignored.
    const qsizetype fecho = texto.indexOf(']');
    return texto.mid(1, fecho < 0 ? -1 : fecho - 1).trimmed();
}

// The fields are indexes into the list of lines, not byte offsets. The last line is meaningful
// only when the section was found, and is then at least its header.
struct Posicao
{
    std::optional<qsizetype> secao; // index of the section's header line
    std::optional<qsizetype> chave; // index of the key's line
    qsizetype ultimaDaSecao = -1;   // last non-blank line of the section
};

Posicao Procurar(const QByteArray &conteudo, const QList<Linha> &linhas, const QByteArray &secao, const QByteArray &chave)
{
    Posicao p;
    bool dentro = false;
    for (qsizetype i = 0; i < linhas.size(); ++i) {
        const QByteArray texto = Texto(conteudo, linhas[i]);
        if (const auto nome = Secao(texto)) {
            // The search ends at the next header, so a later section repeating the same name is
            // not looked at.
            if (dentro)
                break;
            dentro = !p.secao && Iguais(*nome, secao);
            if (dentro) {
                p.secao = i;
                p.ultimaDaSecao = i;
            }
            continue;
        }
        if (!dentro || texto.isEmpty())
            continue;
        // Comment lines count too, so a new key lands after them but before the blank lines that
        // separate the next section.
        p.ultimaDaSecao = i;
        const qsizetype igual = texto.indexOf('=');
        // The first of duplicate keys wins, for reading and writing alike. A line without an
        // equals sign is never a key.
        if (!p.chave && igual >= 0 && Iguais(texto.first(igual).trimmed(), chave))
            p.chave = i;
    }
    return p;
}

QByteArray QuebraDeLinha(const QByteArray &conteudo, const QList<Linha> &linhas)
{
    // New lines copy the first ending found in the file; content without one gets CR LF.
    for (const Linha &l : linhas) {
        if (l.proxima > l.fim)
            return conteudo.mid(l.fim, l.proxima - l.fim);
    }
    return "\r\n";
}

} // namespace

QString ValorDoIni(const QByteArray &conteudo, const QString &secao, const QString &chave)
{
    const QList<Linha> linhas = Linhas(conteudo);
    const Posicao p = Procurar(conteudo, linhas, secao.toUtf8(), chave.toUtf8());
    if (!p.chave)
        return {};
    const QByteArray texto = Texto(conteudo, linhas[*p.chave]);
    // Splits at the first equals sign only, so "a = b=c" gives "b=c".
    return QString::fromUtf8(texto.mid(texto.indexOf('=') + 1).trimmed());
}

QByteArray IniComValor(const QByteArray &conteudo, const QString &secao, const QString &chave, const QString &valor)
{
    const QList<Linha> linhas = Linhas(conteudo);
    const Posicao p = Procurar(conteudo, linhas, secao.toUtf8(), chave.toUtf8());
    const QByteArray quebra = QuebraDeLinha(conteudo, linhas);
    const QByteArray entrada = chave.toUtf8() + '=' + valor.toUtf8();
    QByteArray resultado = conteudo;
    if (p.chave) {
        const Linha &l = linhas[*p.chave];
        // Replaces the whole line up to its ending, so indentation and spaces around the old
        // equals sign go, but the line break stays.
        return resultado.replace(l.inicio, l.fim - l.inicio, entrada);
    }
    if (p.secao) {
        const Linha &l = linhas[p.ultimaDaSecao];
        // A section ending the file without a line break needs one first, or the entry would be
        // glued to its last line. In "[A]\nx=1\n\n[B]" the entry goes in at byte 8, with no extra
        // break.
        const QByteArray fimDaLinha = l.proxima > l.fim ? QByteArray() : quebra;
        return resultado.insert(l.proxima, fimDaLinha + entrada + quebra);
    }
    if (!resultado.isEmpty() && !resultado.endsWith('\n') && !resultado.endsWith('\r'))
        resultado += quebra;
    return resultado + '[' + secao.toUtf8() + ']' + quebra + entrada + quebra;
}

QString LerIni(const QString &caminho, const QString &secao, const QString &chave)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return ValorDoIni(arquivo.readAll(), secao, chave);
}

void GravarIni(const QString &caminho, const QString &secao, const QString &chave, const QString &valor)
{
    const QString mensagem = QStringLiteral("Unable to write to ") + QDir::toNativeSeparators(caminho);
    QByteArray conteudo;
    QFile atual(caminho);
    // A file that is there but cannot be read is left alone: rewriting it
    // would lose every other value it holds.
    if (atual.exists()) {
        if (!atual.open(QIODevice::ReadOnly))
            throw ErroPlataforma(mensagem);
        conteudo = atual.readAll();
        // Closed before saving, because Windows can refuse to replace a file that is still open.
        atual.close();
    }
    // A rename keeps the old file whole if writing stops half-way; a folder
    // that forbids new files still lets the file itself be rewritten.
    GravacaoSegura arquivo(caminho, GravacaoSegura::Modo::DiretoSeNaoHaTroca);
    try {
        arquivo.Abrir();
        arquivo.Escrever(IniComValor(conteudo, secao, chave, valor));
        arquivo.Concluir();
    } catch (const ErroPlataforma &) {
        throw ErroPlataforma(mensagem);
    }
}
