/*
 * Checks the search over the list catalogue in three stages: the text functions alone, whole
 * queries with answers written out by hand, and random queries compared with a slow search entry
 * by entry. A whole-query test builds a catalogue, runs Pesquisar on it and turns the indexes it
 * returns back into keys, so a wrong order or a lost duplicate fails too. The slow search itself
 * calls the text functions, so the rows with fixed answers, not the random ones, are what pin
 * those functions down.
 */
#include "search/Pesquisa.h"
#include "tests/support/EntradasDaPesquisa.h"
#include "tests/support/ListaDeEntradas.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A catalogue as the update makes it, from the bodies of the first list files.
ListaDeArquivos DeCorpos(const QList<QByteArray> &corpos)
{
    // The position in `corpos` is the list number, and that decides the category put before each
    // name: the rows below expect "Bios-" for 0, "BoardViews-" for 1 and "Esquemas-" for 2.
    ListaDeArquivos catalogo;
    for (qsizetype i = 0; i < corpos.size(); ++i)
        catalogo.AcrescentarListaArquivo(int(i), corpos[i], "UTF-8");
    return catalogo;
}

// The search as the program once did it, entry by entry over UTF-16 text:
// the reference the catalogue's folded buffer must agree with.
QStringList PesquisaDeReferencia(const ListaDeArquivos &catalogo, const QString &consulta)
{
    // The words are views into `dobrada`, so that string has to stay alive, unchanged, until the
    // loop ends.
    QList<QStringView> palavras;
    const QString dobrada = NormalizarTexto(AparaTexto(consulta));
    palavras = CortarPalavras(dobrada);
    QStringList chaves;
    for (qsizetype i = 0; i < catalogo.size(); ++i) {
        const QString entrada = catalogo.at(i);
        const auto partes = LerEntrada(entrada);
        // Two kinds of entry are left out whatever the query says: lines that LerEntrada cannot
        // split, such as one without a ";", and keys ending in .txt.
        if (!partes || TemExtensaoTxt(partes->chave))
            continue;
        const QString chaveDobrada = NormalizarTexto(partes->chave);
        QList<QStringView> palavrasDaChave = CortarPalavras(chaveDobrada);
        // Each query word must lie inside a single word of the key, so "s-abc" is found in
        // "bios-abc" but nothing matches across a blank. With no query words all_of is true, which
        // is how a query of underscores lists everything.
        const bool todas = std::all_of(palavras.begin(), palavras.end(), [&](QStringView palavra) {
            return std::any_of(palavrasDaChave.begin(), palavrasDaChave.end(), [&](QStringView p) { return p.contains(palavra); });
        });
        // The key is kept as received; the folded copy serves only for comparing.
        if (todas)
            chaves.append(partes->chave.toString());
    }
    return chaves;
}

// Keeps the order and the repeats of `resultados`, so comparing two lists of keys compares those
// as well.
QStringList ChavesDe(const ListaDeArquivos &catalogo, const Resultados &resultados)
{
    QStringList chaves;
    for (quint32 i : resultados)
        chaves.append(catalogo.Chave(i));
    return chaves;
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot with the same name plus
// _data. QTEST compares a value with the named column of the current row.
class TestePesquisa : public QObject
{
    Q_OBJECT

private slots:
    void normalizarTexto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("dobrado");
        // Folding swaps one character for one: A-Z become small and "_" becomes a blank, so the
        // length stays 13 here.
        QTest::newRow("A-Z only") << u"NOTE_A15 Rev2"_s << u"note a15 rev2"_s;
        QTest::newRow("accents keep their case") << u"AÇÃO ação Ñ"_s << u"aÇÃo ação Ñ"_s;
        QTest::newRow("other scripts untouched") << u"ΔΣ Жж"_s << u"ΔΣ Жж"_s;
        QTest::newRow("underscores become blanks") << u"__a__"_s << u"  a  "_s;
        QTest::newRow("empty") << QString() << QString();
    }
    void normalizarTexto()
    {
        QFETCH(QString, texto);
        QTEST(NormalizarTexto(texto), "dobrado");
    }

    void aparaTexto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("aparado");
        QTest::newRow("blanks") << u"  a b  "_s << u"a b"_s;
        // The escape \x01 ends before the "x", which is no hex digit, so the text holds U+0001 and
        // then the letter.
        QTest::newRow("controls at the ends") << u"\t\r\n\x01x\x1f "_s << u"x"_s;
        QTest::newRow("controls inside stay") << u"a\tb"_s << u"a\tb"_s;
        // QString::trimmed would take U+00A0 away, so it cannot stand in for AparaTexto.
        QTest::newRow("no-break space stays") << u"\u00A0a\u00A0"_s << u"\u00A0a\u00A0"_s;
        // A null QString equals an empty one, so the row passes with either.
        QTest::newRow("nothing left") << u" \t "_s << QString();
    }
    void aparaTexto()
    {
        QFETCH(QString, texto);
        QTEST(AparaTexto(texto).toString(), "aparado");
    }

    void cortarPalavras()
    {
        QStringList palavras;
        for (QStringView p : CortarPalavras(u"  a  b\tc   d "))
            palavras.append(p.toString());
        // Only blanks cut, and a run of them yields no empty word; the tab stays inside "b\tc".
        QCOMPARE(palavras, (QStringList{u"a"_s, u"b\tc"_s, u"d"_s}));
    }

    void extensaoTxt_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<bool>("txt");
        QTest::newRow(".txt") << u"a.txt"_s << true;
        QTest::newRow(".TXT") << u"Compactados-LEIAME.TXT"_s << true;
        QTest::newRow(".Txt") << u"a.Txt"_s << true;
        // Only the last extension counts.
        QTest::newRow(".txt.zip") << u"LEIAME.TXT.zip"_s << false;
        QTest::newRow("dot then backslash") << u"pasta.txt\\nome"_s << false;
        QTest::newRow("dot then colon") << u"c.txt:fluxo"_s << false;
        QTest::newRow("no dot") << u"leiame"_s << false;
        QTest::newRow(".txta") << u"a.txta"_s << false;
        QTest::newRow("non A-Z capital") << u"a.tXt\u0130"_s << false;
    }
    void extensaoTxt()
    {
        QFETCH(QString, chave);
        QTEST(TemExtensaoTxt(chave), "txt");
    }

    void pesquisar_data()
    {
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QStringList>("resultados");
        QTest::newRow("three words, trimmed, folded") << u"  Note_A15   Rev2 "_s << Chaves({0});
        QTest::newRow("substring in one key word") << u"note a15"_s << Chaves({0, 1});
        QTest::newRow(".txt never listed") << u"leiame"_s << Chaves({3});
        QTest::newRow("small accents") << u"ação"_s << Chaves({4});
        QTest::newRow("capital accents fold only A-Z") << u"AÇÃO"_s << Chaves({5});
        // Trimmed, the query is "_ __", which folds to four blanks and so holds no word. Entries
        // 2, 6 and 11 stay out even then.
        QTest::newRow("only underscores and blanks list all") << u" _ __ "_s << Chaves({0, 1, 3, 4, 5, 7, 8, 9, 10, 12, 13});
        QTest::newRow("tabs at the ends trimmed") << u"\tbios-notea15\t"_s << Chaves({1});
        // The tab is neither at an end nor a blank, so the query is one word of eight characters.
        QTest::newRow("tab inside must match") << u"tab\there"_s << Chaves({12});
        QTest::newRow("duplicates listed twice") << u"dup"_s << Chaves({7, 8});
        QTest::newRow("extension hidden by \\ or :") << u"txt"_s << Chaves({3, 9, 10});
        QTest::newRow("; in the identifier") << u"chave"_s << Chaves({13});
        QTest::newRow("line without ; never listed") << u"separador"_s << QStringList{};
        QTest::newRow("key word must hold the query word") << u"notea15.binx"_s << QStringList{};
        QTest::newRow("every word must match") << u"note zzz"_s << QStringList{};
    }
    void pesquisar()
    {
        QFETCH(QString, consulta);
        const ListaDeArquivos catalogo = ListaDeEntradas(EntradasDaPesquisa);
        QTEST(ChavesDe(catalogo, Pesquisar(catalogo, Consulta(consulta))), "resultados");
    }

    // What the compact layout could get wrong: the ends of lines and of the
    // buffer, the category kept apart from the line, multi-byte characters,
    // identifiers beside the keys.
    void pesquisarNoArmazenamento_data()
    {
        QTest::addColumn<QList<QByteArray>>("corpos");
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QStringList>("resultados");
        QTest::newRow("last entry without a final break")
            << QList<QByteArray>{"a.bin;1\r\nultimo.bin;2"} << u"ultimo.bin"_s << QStringList{u"Bios-ultimo.bin"_s};
        // An empty identifier still makes an entry; only the ";" stands between this key and the
        // end of the buffer.
        QTest::newRow("last entry alone, the key at the end") << QList<QByteArray>{"x;1\nfim;"} << u"fim"_s << QStringList{u"Bios-fim"_s};
        // "abc" has no ";" and is no entry, yet its text must not run on into "def".
        QTest::newRow("no word across two entries") << QList<QByteArray>{"abc\ndef;1\nghi;2\n"} << u"cdef"_s << QStringList{};
        QTest::newRow("nor across key and identifier") << QList<QByteArray>{"abc;def\nghi;2"} << u"c;d"_s << QStringList{};
        QTest::newRow("nor into the next line") << QList<QByteArray>{"abc;1\r\nghi;2"} << u"1ghi"_s << QStringList{};
        QTest::newRow("identifier only") << QList<QByteArray>{"abc;zzz"} << u"zzz"_s << QStringList{};
        // Would match only if the end of the first list ran on into the category of the second.
        QTest::newRow("nor across two lists") << QList<QByteArray>{"ab;1\ncd;", "ef;2"} << u"cd;boardviews"_s << QStringList{};
        QTest::newRow("the category's word goes on into the name")
            << QList<QByteArray>{"abc;1", "abc;2"} << u"s-abc"_s << QStringList{u"Bios-abc"_s, u"BoardViews-abc"_s};
        // The hyphen ties the word to the start of the name, so "BoardViews-xabc" stays out.
        QTest::newRow("the hyphen and the name")
            << QList<QByteArray>{"abc;1", "xabc;2", "abc;3"} << u"-abc"_s << QStringList{u"Bios-abc"_s, u"Esquemas-abc"_s};
        // The word lies wholly in the category, so all of the second list matches; c.txt falls to
        // its extension and "d" to its missing ";".
        QTest::newRow("the whole category") << QList<QByteArray>{"a;1", "b;2\nc.txt;3\nd"} << u"boardviews-"_s
                                            << QStringList{u"BoardViews-b"_s};
        // The query has no words and lists every entry: ";x" is one, with an empty name, while the
        // blank line after it is none.
        QTest::newRow("an empty name after the category") << QList<QByteArray>{";x\n\n"} << u"_"_s << QStringList{u"Bios-"_s};
        // The name holds characters of two, three and four bytes, and its underscore parts the two
        // words of the query.
        QTest::newRow("multi-byte characters around the word")
            << QList<QByteArray>{"instala\xc3\xa7\xc3\xa3o_\xc3\x83\xc3\x87\xe2\x82\xac\xf0\x9f\x98\x80x.pdf;1\n\xc3\x87\xc3\x83O.pdf;2"}
            << u"ção ÃÇ€😀x"_s << QStringList{u"Bios-instalação_ÃÇ€😀x.pdf"_s};
        // The query folds to "ÇÃo": only the O changes, so "instalação" does not match.
        QTest::newRow("capital accents are no small ones")
            << QList<QByteArray>{"instala\xc3\xa7\xc3\xa3o.pdf;1\n\xc3\x87\xc3\x83O.pdf;2"} << u"ÇÃO"_s << QStringList{u"Bios-ÇÃO.pdf"_s};
        QTest::newRow("capitals and underscores shown as received")
            << QList<QByteArray>{"AbC_D e.BIN;1"} << u"abc_d E"_s << QStringList{u"Bios-AbC_D e.BIN"_s};
        QTest::newRow("the .txt rule") << QList<QByteArray>{"a.TXT;1\na.txt.zip;2\nb.Txt;3\nc.txt\\d;4\ne.txt:f;5\nf.txta;6"} << u"txt"_s
                                       << QStringList{u"Bios-a.txt.zip"_s, u"Bios-c.txt\\d"_s, u"Bios-e.txt:f"_s, u"Bios-f.txta"_s};
        // The literal is split because "a" is a hex digit and would otherwise be read as part of
        // the escape \xbf.
        QTest::newRow("the mark before the first line is none of its key") << QList<QByteArray>{"\xef\xbb\xbf"
                                                                                                "a;1"}
                                                                           << u"\uFEFFa"_s << QStringList{};
        QTest::newRow("empty catalogue") << QList<QByteArray>{} << u"a"_s << QStringList{};
        QTest::newRow("empty catalogue, every entry") << QList<QByteArray>{"", "", "", ""} << u"_"_s << QStringList{};
    }
    void pesquisarNoArmazenamento()
    {
        QFETCH(QList<QByteArray>, corpos);
        QFETCH(QString, consulta);
        const ListaDeArquivos catalogo = DeCorpos(corpos);
        QTEST(ChavesDe(catalogo, Pesquisar(catalogo, Consulta(consulta))), "resultados");
        // The reference must meet the same expected keys, which checks it before the random test
        // relies on it.
        QTEST(PesquisaDeReferencia(catalogo, consulta), "resultados");
    }

    // Each scan this processor can run, the widest first: a narrower one also
    // ends a wider one's scan, but only here does it cover whole lines.
    void concordaComAPesquisaEntradaPorEntrada_data()
    {
        QTest::addColumn<int>("procura");
        const size_t procuras = ProcurasDoProcessador().size();
        // The row holds the index from 0, while its name counts from 1.
        for (size_t i = 0; i < procuras; ++i)
            QTest::addRow("procura %zu de %zu", i + 1, procuras) << int(i);
    }

    // Many random lists and queries over a small alphabet that crowds the
    // places where the folded buffer could differ from the entries one by one;
    // identifier-like runs make lines long enough for the widest scan.
    void concordaComAPesquisaEntradaPorEntrada()
    {
        QFETCH(int, procura);
        const FuncaoDeProcura procurar = ProcurasDoProcessador()[size_t(procura)];
        // Each piece is a whole UTF-8 sequence, so any order of them gives valid text. The last
        // one is 34 bytes long.
        const QList<QByteArray> pedacos{"a",
                                        "A",
                                        "b",
                                        "_",
                                        " ",
                                        ";",
                                        "\r\n",
                                        "\n",
                                        "\r",
                                        ".txt",
                                        ".TXT",
                                        "-",
                                        "s",
                                        "\xc3\xa7",
                                        "\xc3\x87",
                                        "\xf0\x9f\x98\x80",
                                        "\\",
                                        ":",
                                        "\xef\xbb\xbf",
                                        "1AbCdEfGhIjKlMnOpQrStUvWxYz0123456"};
        const QStringList palavras{u"a"_s,   u"A_b"_s,   u"ab"_s,   u"s-a"_s,    u"-"_s, u"ç"_s,     u"Ç"_s,       u"😀a"_s,     u"txt"_s,
                                   u"a;b"_s, u"bios-"_s, u"os-a"_s, u"views-"_s, u"_"_s, u"b.txt"_s, u"\u00e7a"_s, u"\uFEFFa"_s};
        // The fixed seed gives every row the same lists and queries, so a failure can be repeated.
        QRandomGenerator aleatorio(17);
        for (int rodada = 0; rodada < 1000; ++rodada) {
            QList<QByteArray> corpos;
            for (int c = 0; c < 4; ++c) {
                QByteArray corpo;
                // From 0 to 39 pieces, so a list may be empty. They are joined with nothing
                // between: "a" and ".TXT" make a key that must be left out.
                for (int k = int(aleatorio.bounded(40)); k > 0; --k)
                    corpo += pedacos[aleatorio.bounded(int(pedacos.size()))];
                corpos.append(corpo);
            }
            const ListaDeArquivos catalogo = DeCorpos(corpos);
            QString consulta;
            // One to three picks, each followed by a blank. "A_b" and "s-a" give "A_b s-a ", which
            // folds to the three words "a", "b" and "s-a".
            for (int k = int(aleatorio.bounded(1, 4)); k > 0; --k)
                consulta += palavras[aleatorio.bounded(int(palavras.size()))] + u' ';
            QCOMPARE(ChavesDe(catalogo, Pesquisar(catalogo, Consulta(consulta), procurar)), PesquisaDeReferencia(catalogo, consulta));
        }
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The .moc include below supplies
// the meta-object code for a Q_OBJECT class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestePesquisa)
#include "tst_pesquisa.moc"
