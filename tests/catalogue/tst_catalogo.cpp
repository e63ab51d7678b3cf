/*
 * Checks how list files become catalogue entries, how entries are found again by key, and what a
 * whole update leaves behind. Reading in blocks is held against a plain reading written here,
 * which decodes the text, cuts it into lines and folds each key one character at a time. Updates
 * run through real clients against an HTTPS test host that one test object shares between its
 * slots, so each update test first defines the routes of all four lists. Such a run is gathered
 * into one report of progress, messages and error, and the catalogue is then compared with what
 * the answers should have produced.
 */
#include "catalogue/AtualizacaoDoCatalogo.h"
#include "catalogue/CaixaAZ.h"
#include "catalogue/Catalogo.h"
#include "platform/Erro.h"
#include "platform/Servicos.h"
#include "platform/net/FabricaDeClientes.h"
#include "platform/os/Relogio.h"
#include "platform/text/Codificacao.h"
#include "tests/support/DialogsGravados.h"
#include "tests/support/HostHttps.h"
#include "tests/support/ListaDeEntradas.h"
#include "tests/support/MemoriaDoProcesso.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The id of a category by its place in the table. Routes and expected messages both take it from
// here, so a changed id needs no change in the tests. The index is not checked; callers pass 0 to
// 3.
QString Id(int indice)
{
    return TabelaDeCategorias()[size_t(indice)].idDaListaArquivo;
}

// The lines of one body read as a list file of the first category.
QStringList Linhas(const QByteArray &corpo, const QByteArray &contentType = "text/plain")
{
    // The count that the reading returns must match the entries stored. If not, the result is one
    // line that no expected list holds, so the comparison in the calling test fails and shows why.
    ListaDeArquivos lista;
    const qsizetype contagem = lista.AcrescentarListaArquivo(0, corpo, CharsetDoCorpo(contentType));
    QStringList linhas;
    for (const QString &entrada : EntradasDe(lista))
        linhas.append(entrada.sliced(5)); // "Bios-"
    return contagem == linhas.size() ? linhas : QStringList{u"contagem errada"_s};
}

// The cutting into lines done plainly, over the decoded text: up to each CR
// or LF, then one CR and one LF skipped where they stand.
QStringList CortarLinhas(QStringView texto)
{
    QStringList linhas;
    // The loop ends as soon as i reaches the end of the text, so a final break adds no empty line:
    // "a\n" gives "a" alone. A lone "\n" still gives one empty line, because the line is added
    // before its break is skipped.
    for (qsizetype i = 0; i < texto.size();) {
        qsizetype fim = i;
        while (fim < texto.size() && texto[fim] != u'\r' && texto[fim] != u'\n')
            ++fim;
        linhas.append(texto.sliced(i, fim - i).toString());
        i = fim;
        // CR is tried before LF, which makes CR LF one break and LF CR two. In "a\n\rb" the first
        // round cuts "a" and skips only the LF; the next starts at the CR, adds an empty line and
        // skips the CR; the last adds "b".
        if (i < texto.size() && texto[i] == u'\r')
            ++i;
        if (i < texto.size() && texto[i] == u'\n')
            ++i;
    }
    return linhas;
}

// The body read in blocks and read plainly (decoded, cut into lines, each
// line's key folded and its ".txt" looked at over the text): the same
// entries, keys, folded keys and listable entries, and the same failure.
void ConferirComALinhaALinha(const QByteArray &corpo)
{
    QString erroEsperado;
    QStringList esperadas;
    try {
        // The whole body is decoded before the first line is added, so a malformed byte anywhere
        // leaves esperadas empty, just as a failed reading must add nothing. The lines are strings
        // of their own and do not depend on the decoded text, which is gone once the loop runs.
        for (const QString &linha : CortarLinhas(DecodificarCharset("UTF-8", corpo)))
            esperadas.append(u"Bios-"_s + linha);
    } catch (const ErroPlataforma &erro) {
        erroEsperado = erro.Mensagem();
    }
    ListaDeArquivos lida;
    QString erro;
    try {
        lida.AcrescentarListaArquivo(0, corpo, "UTF-8");
    } catch (const ErroPlataforma &e) {
        erro = e.Mensagem();
    }
    // A failed QCOMPARE returns from this function only, not from the test that called it. Callers
    // that loop must therefore ask QTest::currentTestFailed() after each call. When both readings
    // fail alike, both lists are empty and the loops below do nothing.
    QCOMPARE(erro, erroEsperado);
    QCOMPARE(EntradasDe(lida), esperadas);
    QStringList chaves;
    for (const QString &entrada : esperadas) {
        // An entry without ";" has no key and is kept here as an empty string, so that chaves
        // stays in step with the entry indices.
        const auto partes = LerEntrada(entrada);
        chaves.append(partes ? partes->chave.toString() : QString());
    }
    for (qsizetype e = 0; e < lida.size(); ++e) {
        // Taken inside the loop, so front() is reached only when there is an entry. The index e
        // serves both the list and this block, which relies on one body being held in one block.
        const Bloco &bloco = lida.Blocos().front();
        const QString linha = esperadas[e].sliced(5); // "Bios-"
        const qsizetype separador = linha.indexOf(u';');
        // Without ";" the folded key runs to the end of the line, although Chave() gives an empty
        // key for the same entry. For "Ab" the block's folded key is "ab", and the entry is not
        // listable.
        QString chaveDobrada = linha.first(separador < 0 ? linha.size() : separador);
        for (QChar &c : chaveDobrada)
            c = MinusculaAZ(c.unicode());
        // Folding A-Z changes no length, so slicing by the size of the folded key lands exactly on
        // the ";". Only the key is folded: "Ab;Cd" becomes "ab;Cd", and the identifier keeps its
        // capitals.
        QCOMPARE(bloco.LinhaDobrada(e).toByteArray(), (chaveDobrada + linha.sliced(chaveDobrada.size())).toUtf8());
        QCOMPARE(bloco.ChaveDobrada(e).toByteArray(), chaveDobrada.toUtf8());
        QCOMPARE(bloco.Listavel(e), separador >= 0 && !TemExtensaoTxt(chaves[e]));
        QCOMPARE(bloco.TemSeparador(e), separador >= 0);
        QCOMPARE(lida.Chave(e), chaves[e]);
        // The first entry whose key is equal but for A-Z (this one at the latest); none without a key.
        std::optional<qsizetype> primeira;
        // Without ";" the text looked for is empty and must find nothing, even though other
        // entries without ";" are just as empty in chaves. A real key never matches one of those,
        // since it holds at least "Bios-".
        if (separador >= 0)
            primeira = std::find_if(chaves.begin(), chaves.end(), [&](const QString &chave) { return IguaisSemCaixaAZ(chave, chaves[e]); })
                - chaves.begin();
        QCOMPARE(lida.PrimeiraComChave(chaves[e]), primeira);
    }
}

// What one update through a new client reported: its progress, its
// messages and the error that ended it.
struct Relato
{
    // Callers unpack this with a structured binding, which goes by position: a new field or
    // another order must be carried over to each of them.
    QList<int> progresso;
    QStringList falhas;
    QString erro;
};

// Runs one update and turns an ErroPlataforma into text instead of letting it through. The
// catalogue stays as the update left it, so a test can check what had been added before the error.
Relato Atualizar(Catalogo &catalogo, const QString &prefixo)
{
    Relato relato;
    const std::unique_ptr<Relogio> relogio = CriarRelogioDoSistema();
    // The factory is given the clock by reference and so is declared after it, which makes it go
    // first at the end of the function. The certificate file is the test host's own, without which
    // its HTTPS answers would not be accepted.
    const FabricaDeClientes clientes(*relogio, HostHttps::ArquivoCa(), 60000);
    DialogsGravados dialogs;
    try {
        AtualizarCatalogo({dialogs, clientes, *relogio}, catalogo, prefixo, [&](int p) { relato.progresso.append(p); });
    } catch (const ErroPlataforma &e) {
        relato.erro = e.Mensagem();
    }
    // Read after the try block, so messages shown before an error ended the update are reported as
    // well.
    relato.falhas = dialogs.Textos();
    return relato;
}

} // namespace

class TesteCatalogo : public QObject
{
    Q_OBJECT

    HostHttps m_host;

private slots:
    void comparacaoSoDeAaZ_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("iguais");
        QTest::newRow("A-Z case") << QStringLiteral("Bios-Note.BIN") << QStringLiteral("bios-note.bin") << true;
        QTest::newRow("Ç is not ç") << QStringLiteral("Bios-AÇÃO.bin") << QStringLiteral("Bios-ação.bin") << false;
        QTest::newRow("length") << QStringLiteral("Bios-a") << QStringLiteral("Bios-a ") << false;
        // "@" and "`", like "[" and "{", differ by 0x20, just as "A" and "a" do. Folding that set
        // this bit one place too far on either side of A-Z would make these two texts equal.
        QTest::newRow("the neighbours of A-Z stay") << QStringLiteral("@[`{") << QStringLiteral("`{@[") << false;
        QTest::newRow("Turkish dotted I is not i") << QStringLiteral("\u0130") << QStringLiteral("i") << false;
    }
    void comparacaoSoDeAaZ()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QTEST(IguaisSemCaixaAZ(a, b), "iguais");
    }

    void cortarLinhas_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("linhas");
        const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << ab;
        QTest::newRow("LF") << QStringLiteral("a\nb") << ab;
        QTest::newRow("CR") << QStringLiteral("a\rb") << ab;
        QTest::newRow("LF CR is two breaks") << QStringLiteral("a\n\rb") << QStringList{"a", "", "b"};
        // The first CR has no LF after it and is a break by itself; the second takes the LF with
        // it. That leaves one empty line between "a" and "b".
        QTest::newRow("CR CR LF is two breaks") << QStringLiteral("a\r\r\nb") << QStringList{"a", "", "b"};
        QTest::newRow("trailing break adds nothing") << QStringLiteral("a\r\nb\r\n") << ab;
        QTest::newRow("empty text") << QString() << QStringList{};
        QTest::newRow("no break") << QStringLiteral("abc") << QStringList{"abc"};
        QTest::newRow("inner empty line") << QStringLiteral("a\n\nb") << QStringList{"a", "", "b"};
        QTest::newRow("lone break") << QStringLiteral("\n") << QStringList{""};
        QTest::newRow("tabs and form feeds stay") << QStringLiteral("a\tb\f\nc\x0b") << QStringList{"a\tb\f", "c\x0b"};
    }
    void cortarLinhas()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, linhas);
        QCOMPARE(Linhas(texto.toUtf8()), linhas);
    }

    void entradasGuardamAsLinhasComoRecebidas()
    {
        ListaDeArquivos catalogo = ListaDeEntradas({QStringLiteral("Bios-anterior;X")});
        // The return value counts each line added: the empty one, the one without ";" and both
        // equal ones, five in all. The entry that was there before is not counted, and the final
        // LF adds nothing.
        const qsizetype linhas = catalogo.AcrescentarListaArquivo(
            2, " Asus-X441UA.bin;ID1 \r\n\r\nsem separador\nA15.pdf;ID2;extra\nA15.pdf;ID2;extra\n", "UTF-8");
        const QStringList resumo{LinhaDeResumo(QStringLiteral("Esquemas"), linhas)};
        QCOMPARE(EntradasDe(catalogo),
                 (QStringList{"Bios-anterior;X", "Esquemas- Asus-X441UA.bin;ID1 ", "Esquemas-", "Esquemas-sem separador",
                              "Esquemas-A15.pdf;ID2;extra", "Esquemas-A15.pdf;ID2;extra"}));
        QCOMPARE(resumo, QStringList{QStringLiteral("Esquemas: 5 Arquivos.")});
    }

    void chaveEIdentificador_data()
    {
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<bool>("temSeparador");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("identificador");
        QTest::newRow("plain") << "Bios-A15.bin;1abc" << true << "Bios-A15.bin"
                               << "1abc";
        QTest::newRow("no ;") << "Bios-comentario" << false << ""
                              << "";
        // The cut is made at the first ";" and later ones belong to the identifier, so a file name
        // can never hold a ";" while an identifier can.
        QTest::newRow("two ;") << "Bios-a.bin;id;mais" << true << "Bios-a.bin"
                               << "id;mais";
        QTest::newRow("blanks kept") << "Bios- a b ; id " << true << "Bios- a b "
                                     << " id ";
        QTest::newRow("hyphen in file name") << "BoardViews-LA-E892P-rev2.brd;x" << true << "BoardViews-LA-E892P-rev2.brd"
                                             << "x";
        QTest::newRow("empty line entry") << "Bios-" << false << ""
                                          << "";
    }
    void chaveEIdentificador()
    {
        QFETCH(QString, entrada);
        QFETCH(bool, temSeparador);
        QFETCH(QString, chave);
        QFETCH(QString, identificador);
        // An entry without ";" must give no parts at all, which is not the same as two empty
        // parts; the empty key and identifier in those rows are only placeholders.
        const auto esperadas = temSeparador ? std::optional(PartesDaEntrada{chave, identificador}) : std::nullopt;
        QCOMPARE(LerEntrada(entrada), esperadas);
    }

    void relatorioDeResumo_data()
    {
        QTest::addColumn<QStringList>("resumo");
        QTest::addColumn<int>("entradas");
        QTest::addColumn<QString>("relatorio");
        // Each summary line ends in CR LF, and one more CR LF before the total makes the blank
        // line. The total is the number passed in, here 2 + 0 + 1 + 3 = 6.
        QTest::newRow("four categories") << QStringList{"Bios: 2 Arquivos.", "BoardViews: 0 Arquivos.", "Esquemas: 1 Arquivos.",
                                                        "Compactados: 3 Arquivos."}
                                         << 6
                                         << "Bios: 2 Arquivos.\r\nBoardViews: 0 Arquivos.\r\nEsquemas: 1 Arquivos.\r\nCompactados: 3 "
                                            "Arquivos.\r\n\r\nTotal de 6 Arquivos";
        // With no summary lines, only the CR LF that comes before the total is left, so the report
        // starts with a break.
        QTest::newRow("all failed") << QStringList{} << 0 << "\r\nTotal de 0 Arquivos";
    }
    void relatorioDeResumo()
    {
        QFETCH(QStringList, resumo);
        QFETCH(int, entradas);
        QTEST(RelatorioDeResumo(resumo, entradas), "relatorio");
    }

    void tabelaEProgresso()
    {
        const auto &tabela = TabelaDeCategorias();
        QCOMPARE(tabela[0].nome, QStringLiteral("Bios"));
        QCOMPARE(tabela[3].nome, QStringLiteral("Compactados"));
        for (const Categoria &c : tabela) {
            QCOMPARE(c.idDaListaArquivo.size(), 33);
            // An entry is the category's name, "-" and the line, and its key ends at the first
            // ";". A ";" in a name would end each key inside the name, and a "-" would blur where
            // the name stops.
            QVERIFY(!c.nome.contains(u'-') && !c.nome.contains(u';'));
        }
        // Each place has a fixed share, 25 times the index plus one. A category that fails leaves
        // a gap in the progress and does not shift the later figures.
        QCOMPARE((QList<int>{ProgressoDaCategoria(0), ProgressoDaCategoria(1), ProgressoDaCategoria(2), ProgressoDaCategoria(3)}),
                 (QList<int>{25, 50, 75, 100}));
    }

    // The four list files as the file host serves them, and what the update makes of them.
    void atualizarCatalogo_data()
    {
        QTest::addColumn<QList<int>>("status");
        QTest::addColumn<QList<QByteArray>>("corpos");
        QTest::addColumn<QStringList>("entradas");
        QTest::addColumn<QStringList>("resumo");
        QTest::addColumn<QStringList>("falhas");
        QTest::addColumn<QList<int>>("progresso");
        QTest::addColumn<QString>("erro");
        const QList<int> ok{200, 200, 200, 200};
        // The last body has an empty line and one without ";". Both become entries, so its summary
        // counts 3 although only one of them has a key.
        QTest::newRow("CR LF, LF and CR line ends")
            << ok << QList<QByteArray>{"a.bin;1\r\nb.bin;2\r\n", "c.brd;3\n", "d.pdf;4\re.pdf;5\r", "f.zip;6\r\n\r\nsem separador"}
            << QStringList{"Bios-a.bin;1",     "Bios-b.bin;2",        "BoardViews-c.brd;3", "Esquemas-d.pdf;4",
                           "Esquemas-e.pdf;5", "Compactados-f.zip;6", "Compactados-",       "Compactados-sem separador"}
            << QStringList{"Bios: 2 Arquivos.", "BoardViews: 1 Arquivos.", "Esquemas: 2 Arquivos.", "Compactados: 3 Arquivos."}
            << QStringList{} << QList<int>{25, 50, 75, 100} << QString();
        // A refused list costs its entries, its summary line and its progress step, and shows one
        // message. The update goes on with the others, and the error column stays empty.
        QTest::newRow("a failed category is skipped")
            << QList<int>{200, 404, 200, 200} << QList<QByteArray>{"a;1", "b;2", "c;3", "d;4"}
            << QStringList{"Bios-a;1", "Esquemas-c;3", "Compactados-d;4"}
            << QStringList{"Bios: 1 Arquivos.", "Esquemas: 1 Arquivos.", "Compactados: 1 Arquivos."}
            << QStringList{u"Erro ao baixar ID "_s + Id(1) + u": 404"_s} << QList<int>{25, 75, 100} << QString();
        QTest::newRow("the first category fails")
            << QList<int>{404, 200, 200, 200} << QList<QByteArray>{"a;1", "b;2", "c;3", "d;4"}
            << QStringList{"BoardViews-b;2", "Esquemas-c;3", "Compactados-d;4"}
            << QStringList{"BoardViews: 1 Arquivos.", "Esquemas: 1 Arquivos.", "Compactados: 1 Arquivos."}
            << QStringList{u"Erro ao baixar ID "_s + Id(0) + u": 404"_s} << QList<int>{50, 75, 100} << QString();
        QTest::newRow("the last category fails")
            << QList<int>{200, 200, 200, 403} << QList<QByteArray>{"a;1", "b;2", "c;3", "d;4"}
            << QStringList{"Bios-a;1", "BoardViews-b;2", "Esquemas-c;3"}
            << QStringList{"Bios: 1 Arquivos.", "BoardViews: 1 Arquivos.", "Esquemas: 1 Arquivos."}
            << QStringList{u"Erro ao baixar ID "_s + Id(3) + u": 403"_s} << QList<int>{25, 50, 75} << QString();
        // The catalogue starts with an entry and a summary line, and both are gone afterwards: old
        // contents do not survive even when nothing new arrives.
        QTest::newRow("every category fails") << QList<int>{500, 500, 500, 500} << QList<QByteArray>{"x", "x", "x", "x"} << QStringList{}
                                              << QStringList{}
                                              << QStringList{u"Erro ao baixar ID "_s + Id(0) + u": 500"_s,
                                                             u"Erro ao baixar ID "_s + Id(1) + u": 500"_s,
                                                             u"Erro ao baixar ID "_s + Id(2) + u": 500"_s,
                                                             u"Erro ao baixar ID "_s + Id(3) + u": 500"_s}
                                              << QList<int>{} << QString();
        // An empty body is a success with 0 lines and still brings its progress step. A page
        // served with status 200 is not told apart from a list: its three lines become entries,
        // all without ";" and thus without a key.
        QTest::newRow("empty body and an HTML page")
            << ok << QList<QByteArray>{"a;1", "", "<html>\n<body>Google Drive</body>\n</html>", "d;4"}
            << QStringList{"Bios-a;1", "Esquemas-<html>", "Esquemas-<body>Google Drive</body>", "Esquemas-</html>", "Compactados-d;4"}
            << QStringList{"Bios: 1 Arquivos.", "BoardViews: 0 Arquivos.", "Esquemas: 3 Arquivos.", "Compactados: 1 Arquivos."}
            << QStringList{} << QList<int>{25, 50, 75, 100} << QString();
        // The byte 0xFF never occurs in UTF-8. Unlike a refused list, this ends the update with an
        // error and shows no message. The two lists before it stay, and the fourth is left out
        // although its own body is readable.
        QTest::newRow("an unreadable body ends the update")
            << ok << QList<QByteArray>{"a;1", "b;2", "quebrado \xff;1", "d;4"} << QStringList{"Bios-a;1", "BoardViews-b;2"}
            << QStringList{"Bios: 1 Arquivos.", "BoardViews: 1 Arquivos."} << QStringList{} << QList<int>{25, 50}
            << u"No mapping for the Unicode character exists in the target multi-byte code page"_s;
    }
    void atualizarCatalogo()
    {
        QFETCH(QList<int>, status);
        QFETCH(QList<QByteArray>, corpos);
        for (int i = 0; i < 4; ++i)
            m_host.Definir("/uc?id=" + Id(i).toLatin1(), RotaCom("text/plain; charset=utf-8", corpos[i], status[i]));
        // Starts with contents that no row expects, so each row also shows that the update
        // replaces both the entries and the summary.
        Catalogo catalogo{ListaDeEntradas({u"Bios-anterior;X"_s}), {u"Bios: 1 Arquivos."_s}};
        const auto [progresso, falhas, erro] = Atualizar(catalogo, m_host.Url(u"/uc?id="_s));
        QTEST(EntradasDe(catalogo.ListaArquivos), "entradas");
        QTEST(catalogo.ListaResumo, "resumo");
        QTEST(falhas, "falhas");
        QTEST(progresso, "progresso");
        QTEST(erro, "erro");
    }

    // The four lists are asked for at once: the first one's answer, held back
    // by the host until the other three have gone out (a client that asked
    // one after the other would wait for it in vain), still comes first in
    // the catalogue, the summary, the messages and the progress, and an
    // error of a later list waits for the earlier ones to be added.
    void listaQueChegaPorUltimoEntraNoSeuLugar_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("terceira");
        QTest::addColumn<QStringList>("entradas");
        QTest::addColumn<QStringList>("falhas");
        QTest::addColumn<QList<int>>("progresso");
        QTest::addColumn<QString>("erro");
        QTest::newRow("it comes") << 200 << QByteArray("c;3")
                                  << QStringList{"Bios-a;1", "BoardViews-b;2", "Esquemas-c;3", "Compactados-d;4"} << QStringList{}
                                  << QList<int>{25, 50, 75, 100} << QString();
        QTest::newRow("it fails") << 404 << QByteArray("c;3") << QStringList{"BoardViews-b;2", "Esquemas-c;3", "Compactados-d;4"}
                                  << QStringList{u"Erro ao baixar ID "_s + Id(0) + u": 404"_s} << QList<int>{50, 75, 100} << QString();
        // The third body cannot be read, but the first answer arrives after it. The lists for 25
        // and 50 must still be added before the error comes out.
        QTest::newRow("it comes, and a later one cannot be read")
            << 200 << QByteArray("quebrado \xff;1") << QStringList{"Bios-a;1", "BoardViews-b;2"} << QStringList{} << QList<int>{25, 50}
            << u"No mapping for the Unicode character exists in the target multi-byte code page"_s;
    }
    void listaQueChegaPorUltimoEntraNoSeuLugar()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, terceira);
        const QList<QByteArray> corpos{"a;1", "b;2", terceira, "d;4"};
        // The host outlives the single test and has recorded the requests of earlier ones; without
        // this the count of 4 at the end would include them.
        m_host.LimparPedidos();
        Rota primeira = RotaCom("text/plain; charset=utf-8", corpos[0], status);
        for (int i = 1; i < 4; ++i) {
            m_host.Definir("/uc?id=" + Id(i).toLatin1(), RotaCom("text/plain; charset=utf-8", corpos[i]));
            // Names the requests that must have gone out before the host answers the first list.
            // The route is registered only after the loop, when all three names are in it.
            primeira.depoisDe.append("/uc?id=" + Id(i).toLatin1());
        }
        m_host.Definir("/uc?id=" + Id(0).toLatin1(), primeira);
        Catalogo catalogo;
        const auto [progresso, falhas, erro] = Atualizar(catalogo, m_host.Url(u"/uc?id="_s));
        QTEST(EntradasDe(catalogo.ListaArquivos), "entradas");
        QTEST(falhas, "falhas");
        QTEST(progresso, "progresso");
        QTEST(erro, "erro");
        // A summary line and a progress step go together: a list that was added brings both, and
        // one that failed or was never reached brings neither.
        QCOMPARE(catalogo.ListaResumo.size(), progresso.size());
        QCOMPARE(m_host.Pedidos().size(), 4); // one request each, none repeated
    }

    // The body read, checked and cut in one pass: what it makes of charsets,
    // marks and bytes, and that a body it cannot read adds nothing.
    void lerListaArquivo_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QStringList>("linhas"); // or the error's message alone
        QTest::addColumn<bool>("falha");
        const QString semMapeamento = u"No mapping for the Unicode character exists in the target multi-byte code page"_s;
        // The second mark is ordinary text and stays as U+FEFF in front of the first line. The
        // literal is split because the "a" after \xbf would otherwise be read as one more
        // hexadecimal digit.
        QTest::newRow("only the first mark is skipped") << QByteArray("\xef\xbb\xbf\xef\xbb\xbf"
                                                                      "a;1\nb")
                                                        << QByteArray() << QStringList{u"\uFEFFa;1"_s, u"b"_s} << false;
        QTest::newRow("a mark cut short") << QByteArray("\xef\xbb") << QByteArray() << QStringList{semMapeamento} << true;
        QTest::newRow("Latin-1") << QByteArray("a\xe7\xe3o;1\r\nB_C;2") << QByteArray("text/plain; charset=ISO-8859-1")
                                 << QStringList{u"ação;1"_s, u"B_C;2"_s} << false;
        // The length is given because the text holds NUL bytes. "\0001" is the octal escape \000
        // followed by the digit 1, since an octal escape takes at most three digits: two bytes of
        // mark and ten of text make 12.
        QTest::newRow("UTF-16 with its mark") << QByteArray("\xff\xfe"
                                                            "a\0;\0001\0\n\0b\0",
                                                            12)
                                              << QByteArray("text/plain; charset=utf-16") << QStringList{u"a;1"_s, u"b"_s} << false;
        // The charset's name is looked at even when there is nothing to decode, so an empty body
        // does not hide an unknown one.
        QTest::newRow("unknown charset, empty body")
            << QByteArray() << QByteArray("text/plain; charset=klingon-8") << QStringList{u"Invalid encoding name"_s} << true;
        QTest::newRow("NUL and controls stay") << QByteArray("a\0b\x01;1\x7f", 7) << QByteArray() << QStringList{u"a\0b\x01;1\x7f"_s}
                                               << false;
        // 0xC0 0xAF would be "/" spelt in two bytes, which UTF-8 forbids. The line before it is
        // well formed, yet it must not be added either.
        QTest::newRow("overlong form") << QByteArray("ok;1\n\xc0\xaf;2") << QByteArray() << QStringList{semMapeamento} << true;
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80;1") << QByteArray() << QStringList{semMapeamento} << true;
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80;1") << QByteArray() << QStringList{semMapeamento} << true;
        // Far beyond the first stretch that is checked, and across its end.
        QByteArray longo;
        QStringList linhasLongas;
        for (int i = 0; i < 30000; ++i) {
            longo += "a\xc3\xa7\xe2\x82\xac\xf0\x9f\x98\x80;" + QByteArray::number(i) + (i % 3 ? "\r\n" : i % 2 ? "\n" : "\r");
            linhasLongas.append(u"aç€😀;"_s + QString::number(i));
        }
        QTest::newRow("long body, characters across every stretch") << longo << QByteArray() << linhasLongas << false;
        // All 30000 lines before the bad byte are well formed, and still none of them may remain
        // in the catalogue.
        QTest::newRow("long body, one bad byte near the end") << longo + "\xff" << QByteArray() << QStringList{semMapeamento} << true;
        QTest::newRow("one long line") << QByteArray(200000, 'x') + "\xc3\xa7" << QByteArray()
                                       << QStringList{QString(200000, u'x') + u"ç"_s} << false;
    }
    void lerListaArquivo()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(QByteArray, contentType);
        QFETCH(QStringList, linhas);
        QFETCH(bool, falha);
        // The entry already there belongs to another category. It must stay in front when reading
        // succeeds and be the only one left when reading fails.
        ListaDeArquivos catalogo = ListaDeEntradas({u"Compactados-anterior;X"_s});
        try {
            const qsizetype contagem = catalogo.AcrescentarListaArquivo(0, corpo, CharsetDoCorpo(contentType));
            QVERIFY2(!falha, "reading should have failed");
            QCOMPARE(contagem, linhas.size());
            QStringList esperadas{u"Compactados-anterior;X"_s};
            for (const QString &linha : linhas)
                esperadas.append(u"Bios-"_s + linha);
            QCOMPARE(EntradasDe(catalogo), esperadas);
        } catch (const ErroPlataforma &erro) {
            QVERIFY2(falha, qPrintable(erro.Mensagem()));
            // In a failing row, linhas holds just the expected message and no lines.
            QCOMPARE(erro.Mensagem(), linhas.first());
            QCOMPARE(EntradasDe(catalogo), QStringList{u"Compactados-anterior;X"_s});
        }
    }

    // Entries read back from the compact layout: keys, and the first key
    // equal but for A-Z, as the download looks for it.
    void chavesGuardadas()
    {
        ListaDeArquivos catalogo = ListaDeEntradas({u"Bios-x;0"_s});
        // Indices run on from the entry already there: 1 is the first line, 2 the empty one, 3 the
        // one without ";", 4 the one that starts with ";", and 5 and 6 the last two.
        catalogo.AcrescentarListaArquivo(2, "AbC_Ç.pdf;1\n\nsem separador\n;vazio\nabc_Ç.PDF;2\nLEIAME.TXT;3", "UTF-8");
        QCOMPARE(catalogo.size(), 7);
        QCOMPARE(catalogo.Chave(1), u"Esquemas-AbC_Ç.pdf"_s);
        QCOMPARE(catalogo.Chave(2), QString());
        QCOMPARE(catalogo.Chave(3), QString());
        // A ";" at the start of the line leaves the file name empty, but the key still exists and
        // is the category with its "-". It can be looked up, unlike entries 2 and 3, which have no
        // key.
        QCOMPARE(catalogo.Chave(4), u"Esquemas-"_s);
        // Entry 5 is equal but for A-Z as well; the lower index wins.
        QCOMPARE(catalogo.PrimeiraComChave(u"ESQUEMAS-abc_Ç.pdf"), std::optional<qsizetype>(1));
        QCOMPARE(catalogo.PrimeiraComChave(u"Esquemas-abc Ç.pdf"), std::nullopt); // "_" is no blank here
        QCOMPARE(catalogo.PrimeiraComChave(u"Esquemas-abc_ç.pdf"), std::nullopt);
        QCOMPARE(catalogo.PrimeiraComChave(u"Esquemas-"), std::optional<qsizetype>(4));
        QCOMPARE(catalogo.PrimeiraComChave(u"Esquemas-sem separador"), std::nullopt);
        // A key ending in ".txt" is kept out of search results, yet it is still found when asked
        // for by name.
        QCOMPARE(catalogo.PrimeiraComChave(u"esquemas-leiame.txt"), std::optional<qsizetype>(6));
        QCOMPARE(catalogo.PrimeiraComChave(u"Bios-X"), std::optional<qsizetype>(0));
        QCOMPARE(EntradasDe(catalogo),
                 (QStringList{u"Bios-x;0"_s, u"Esquemas-AbC_Ç.pdf;1"_s, u"Esquemas-"_s, u"Esquemas-sem separador"_s, u"Esquemas-;vazio"_s,
                              u"Esquemas-abc_Ç.PDF;2"_s, u"Esquemas-LEIAME.TXT;3"_s}));
        // Every key begins with its category: a text that names none, or another, is no key.
        QCOMPARE(catalogo.PrimeiraComChave(u"x"), std::nullopt);
        QCOMPARE(catalogo.PrimeiraComChave(u"Outra-x"), std::nullopt);
    }

    // Many random bodies over the bytes where reading in blocks could part
    // from reading plainly: breaks, ";", capitals and their neighbours,
    // multi-byte characters whole, cut or malformed, at any place of a
    // 64-byte stretch and across its end.
    void leituraEmBlocosConcordaComALinhaALinha()
    {
        // The NUL is built by count because a plain "\0" literal would give an empty array. The
        // runs of 15 and 17 bytes move what follows to uneven places, and the last piece is
        // U+10FFFF, the highest character there is.
        const QList<QByteArray> pedacos{"a",
                                        "Z",
                                        "A",
                                        "@",
                                        "[",
                                        "`",
                                        "{",
                                        ";",
                                        "\r",
                                        "\n",
                                        "\r\n",
                                        ".txt",
                                        ".TXT",
                                        "_",
                                        "\t",
                                        QByteArray(1, '\0'),
                                        QByteArray(15, 'B'),
                                        QByteArray(17, 'c'),
                                        "\xc3\xa7",
                                        "\xc3\x87",
                                        "\xe2\x82\xac",
                                        "\xf0\x9f\x98\x80",
                                        "\xef\xbb\xbf",
                                        "\xef\xbf\xbe",
                                        "\xf4\x8f\xbf\xbf"};
        // Overlong, surrogate, too high, stray and cut forms. A cut form may be completed by the
        // piece after it; that does no harm, because the expected result comes from decoding the
        // finished body.
        const QList<QByteArray> malformados{"\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff", "\x80", "\xc3", "\xe2\x82", "\xf5\x80"};
        // The seed is fixed, so each run builds the same bodies and a failing round can be
        // repeated.
        QRandomGenerator aleatorio(23);
        for (int rodada = 0; rodada < 2000; ++rodada) {
            QByteArray corpo;
            for (int k = int(aleatorio.bounded(60)); k > 0; --k) {
                // One bad piece spoils the whole body, and then only the error is compared. At 1
                // in 400, even a body of the full 59 pieces has about 86 chances in 100 of holding
                // none, so entries get compared too.
                const bool ruim = aleatorio.bounded(400) == 0;
                const QList<QByteArray> &de = ruim ? malformados : pedacos;
                corpo += de[aleatorio.bounded(int(de.size()))];
            }
            ConferirComALinhaALinha(corpo);
            if (QTest::currentTestFailed())
                return;
        }
    }

    // Breaks, ";", capitals and characters of several bytes at every place
    // around the ends of the first two 64-byte stretches, in a key and after
    // its ";": a CR LF or a character cut by the end of a stretch, a line
    // that ends or a key that ends at its last byte.
    void leituraNasDivisasDosTrechos()
    {
        const QList<QByteArray> pedacos{"\r\n",         "\r",       "\n",           ";",   "A;B", ";\r\n", "\r\n;",
                                        "Ab.TXT;1\r\n", "\xc3\x87", "\xe2\x82\xac", "\xff"};
        for (const QByteArray &inicio : {QByteArray(), QByteArray("a;")}) {
            for (const QByteArray &pedaco : pedacos) {
                // The stretches end at bytes 64 and 128, and this range runs from eight before the
                // first to eight after the second. With "\r\n" and antes at 63, the CR is the last
                // byte of one stretch and the LF the first of the next.
                for (qsizetype antes = 56; antes <= 136; ++antes) {
                    // The filling is shortened by the length of inicio, so the piece starts at
                    // byte antes in both cases. After "a;" it lies in the identifier, otherwise in
                    // the key. The text behind it adds a capital, a ";" and another line that must
                    // still be read correctly.
                    ConferirComALinhaALinha(inicio + QByteArray(antes - inicio.size(), 'B') + pedaco + "Cd;E\nF");
                    if (QTest::currentTestFailed())
                        return;
                }
            }
        }
    }

    // A 250 MiB list file, under the ceiling, through the whole update: the
    // process's peak above its idle figure stays within 640 MiB.
    void listaGrandeCabeNaMemoria()
    {
        // Asked first, so that a system without the figure skips the test before the large body is
        // built.
        if (!MemoriaResidenteMiB())
            QSKIP("this system does not tell the process's memory");
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("under AddressSanitizer the resident figure holds its shadow and its quarantine");
#endif
        QByteArray corpo;
        constexpr qsizetype Tamanho = 250 * 1024 * 1024;
        corpo.reserve(Tamanho);
        // The longest line has 97 bytes, with a number of seven digits. Stopping 100 bytes short
        // keeps the body within the reserved size, so it is never moved to a larger buffer.
        for (qint64 i = 0; corpo.size() + 100 < Tamanho; ++i)
            corpo +=
                "Notebook_Positivo Motion " + QByteArray::number(i) + " - 71R-NH4CU6-T810 W25Q64.bin;1AbCdEfGhIjKlMnOpQrStUvWxYz012345\r\n";
        const qsizetype linhas = corpo.count('\n');
        m_host.Definir("/uc?id=" + Id(0).toLatin1(), RotaCom("text/plain; charset=utf-8", corpo));
        for (int i = 1; i < 4; ++i)
            m_host.Definir("/uc?id=" + Id(i).toLatin1(), RotaCom("text/plain", "a;1"));
        Catalogo catalogo;
        const std::unique_ptr<Relogio> relogio = CriarRelogioDoSistema();
        const FabricaDeClientes clientes(*relogio, HostHttps::ArquivoCa(), 60000);
        DialogsGravados dialogs;
        // The result is dropped: the call only starts a new period, so that the next one tells the
        // peak of the update alone. The idle figure is taken afterwards, with the body already in
        // memory, and so the body is not charged to the update.
        PicoDesdeAUltimaVezMiB();
        const std::optional<qint64> ocioso = MemoriaResidenteMiB();
        AtualizarCatalogo({dialogs, clientes, *relogio}, catalogo, m_host.Url(u"/uc?id="_s), [](int) {});
        const std::optional<qint64> pico = PicoDesdeAUltimaVezMiB();
        if (!ocioso || !pico)
            QSKIP("this system does not tell the process's memory");
        // Each line of the large body ends in LF, so counting them gives its entries; the other
        // three lists add one each.
        QCOMPARE(catalogo.ListaArquivos.size(), linhas + 3);
        qInfo("peak %lld MiB above idle", qlonglong(*pico - *ocioso));
        QVERIFY2(*pico - *ocioso <= 640, qPrintable(u"%1 MiB above idle"_s.arg(*pico - *ocioso)));
    }
};

// Builds a main() with a QCoreApplication, so no display is needed. The .moc file has to be
// included here because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TesteCatalogo)
#include "tst_catalogo.moc"
