#include "download/Andamento.h"
#include "download/Continuacao.h"
#include "download/Download.h"
#include "download/PaginaDoServidor.h"
#include "download/Parcial.h"
#include "platform/net/ClienteHttp.h"
#include "tests/support/ListaDeEntradas.h"
#include "tests/support/PaginaDeCota.h"

#include <QTest>

using namespace Qt::StringLiterals;

using Cabecalhos = QList<QPair<QByteArray, QByteArray>>;
using Amostras = QList<QPair<qint64, qint64>>; // moments in ms, bytes received by then

class TesteDownload : public QObject
{
    Q_OBJECT

private slots:
    // --- the pure parts ---------------------------------------------------

    void selecaoEDestino()
    {
        const ListaDeArquivos catalogo = ListaDeEntradas({u"Bios-sem;"_s.left(8), u"Bios-Note.bin;1aaa"_s, u"Bios-NOTE.BIN;1bbb"_s});
        QCOMPARE(EncontrarLinhaDaSelecao(catalogo, u"BIOS-note.bin"), std::optional<qsizetype>(1));
        QCOMPARE(EncontrarLinhaDaSelecao(catalogo, u"Bios-sem"), std::nullopt);
        // Only A-Z are folded: an accented capital is no small letter.
        QCOMPARE(EncontrarLinhaDaSelecao(ListaDeEntradas({u"Bios-Çx.bin;1c"_s}), u"Bios-çx.bin"), std::nullopt);
        QCOMPARE(DividirSelecao(u"BoardViews-LA-E892P rev-2.brd"), (PartesDaSelecao{u"BoardViews"_s, u"LA-E892P rev-2.brd"_s}));
        QCOMPARE(DividirSelecao(u"semhifen.bin"), (PartesDaSelecao{u"Desconhecido"_s, u"semhifen.bin"_s}));
        QCOMPARE(CaminhoDeDestino(u"/opt/t/"_s, {u"Bios"_s, u"a.bin"_s}), u"/opt/t/Bios/a.bin"_s);
        QCOMPARE(CaminhoDeDestino(u"/opt/t/"_s, DividirSelecao(u"semhifen.bin")), u"/opt/t/Desconhecido/semhifen.bin"_s);
    }

    void nomesDeArquivo_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("aceito");
        // Near misses of the refused names below: two dots inside a name, a leading dot, a device
        // prefix followed by two digits or more letters, and LPT0, as the reserved ports tested
        // here start at 1. A check that only compared prefixes would refuse these.
        for (const char16_t *ok :
             {u"A15.bin", u"Asus X441UA - Rev 2.0.bin", u"a..b", u"COM10", u"CONSOLE.bin", u"LPT0.txt", u"ação.pdf", u".oculto"})
            QTest::newRow(QStringView(ok).toString().toUtf8()) << QStringView(ok).toString() << true;
        // Windows resolves device names in any case and with any extension, hence "con.txt" and
        // "AUX.tar.gz", and even with a blank before the dot, as in "NUL .txt". The superscript
        // digits ¹, ² and ³ count as port numbers too. Trailing blanks and dots are stripped by
        // Windows, so the file created would not carry the name asked for. Separators, "..", and
        // "c:x" would lead out of the destination folder.
        for (const char16_t *nao : {u"",       u".",          u"..",       u"a/b",     u"a\\b",      u"..\\..\\x",     u"c:x",
                                    u"a\tb",   u"a\x01",      u"CON",      u"con.txt", u"Nul",       u"AUX.tar.gz",    u"PRN",
                                    u"COM1",   u"lpt9.zip",   u"NUL .txt", u"fim ",    u"fim.",      u"a<b",           u"a>b",
                                    u"a\"b",   u"a|b",        u"a?b",      u"a*b",     u"COM\u00B9", u"com\u00B2.bin", u"LPT\u00B3.txt",
                                    u"CONIN$", u"conout$.log"})
            QTest::newRow(("refused " + QStringView(nao).toString().toUtf8()).constData()) << QStringView(nao).toString() << false;
    }
    void nomesDeArquivo()
    {
        QFETCH(QString, nome);
        // QTEST compares with the column of that name in the current row, so the text here must
        // match the addColumn call exactly.
        QTEST(NomeDeArquivoAceito(nome), "aceito");
    }

    // A name and its path with the download's suffix, against each file system's limits.
    void cabeNoSistema_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<qsizetype>("pasta"); // characters of the folder before the name
        QTest::addColumn<bool>("windows");
        QTest::addColumn<bool>("linux");
        // The longest suffix is ".parcial.registro", 17 characters.
        const QString a238 = QString(238, u'a');
        // One ç is a single UTF-16 unit but two bytes in UTF-8. That tells apart a limit counted
        // in units, as on Windows, from one counted in bytes, as on Linux.
        const QString cedilhas119 = QString(119, u'ç'); // 119 units, 238 bytes
        // 238 plus the 17 of the suffix is 255, the longest name either system takes; one more
        // character fails on both.
        QTest::newRow("238 units, ASCII") << a238 << qsizetype(20) << true << true;
        QTest::newRow("239 units, ASCII") << a238 + u'a' << qsizetype(20) << false << false;
        QTest::newRow("119 ç: 238 bytes") << cedilhas119 << qsizetype(20) << true << true;
        // With the suffix this is 137 units, well within the Windows limit, but 257 bytes, over
        // the Linux one.
        QTest::newRow("120 ç: 240 bytes") << cedilhas119 + u'ç' << qsizetype(20) << true << false;
        // The folder's 4,072, the slash and the 5 of "a.bin" make 4,078; the suffix brings it to
        // 4,095. Linux allows 4,096 including the closing null, so the next row, one byte longer,
        // no longer fits.
        QTest::newRow("path of 4,078 bytes") << u"a.bin"_s << qsizetype(4072) << true << true;
        QTest::newRow("path of 4,079 bytes") << u"a.bin"_s << qsizetype(4073) << true << false;
        // With the suffix this comes to 32,758 units, the longest path accepted for Windows; the
        // next row is one over.
        QTest::newRow("path of 32,741 units") << u"a.bin"_s << qsizetype(32735) << true << false;
        QTest::newRow("path of 32,742 units") << u"a.bin"_s << qsizetype(32736) << false << false;
    }
    void cabeNoSistema()
    {
        QFETCH(QString, nome);
        QFETCH(qsizetype, pasta);
        // The path is one longer than folder plus name because of the slash. The folder is a
        // single run of thousands of letters, so the rows also show that only the last name is
        // held to the 255 limit.
        const QString caminho = QString(pasta, u'p') + u'/' + nome;
        QTEST(CabeNoSistema(nome, caminho, SistemaDeArquivos::Windows), "windows");
        QTEST(CabeNoSistema(nome, caminho, SistemaDeArquivos::Linux), "linux");
    }

    void faixaDeConteudo_data()
    {
        using Faixa = std::optional<FaixaDeConteudo>;
        QTest::addColumn<QByteArray>("valor");
        QTest::addColumn<Faixa>("faixa");
        QTest::newRow("whole") << QByteArray("bytes 1048576-3145727/3145728") << Faixa(FaixaDeConteudo{1048576, 3145727, 3145728});
        // An asterisk as the total reads as -1, the same mark for an unknown size used by the
        // other tables.
        QTest::newRow("unknown total") << QByteArray("bytes 0-9/*") << Faixa(FaixaDeConteudo{0, 9, -1});
        QTest::newRow("blanks around") << QByteArray("  bytes 5-5/6 ") << Faixa(FaixaDeConteudo{5, 5, 6});
        // Reading checks the form, not whether the range fits the total. That judgement belongs to
        // AvaliarContinuacao, whose own row for an end past the total expects Invalida.
        QTest::newRow("end past the total, read as written") << QByteArray("bytes 0-10/5") << Faixa(FaixaDeConteudo{0, 10, 5});
        QTest::newRow("end before start") << QByteArray("bytes 9-3/10") << Faixa();
        // This is the form a server sends with status 416: it has a total but no range, so there
        // is nothing to return.
        QTest::newRow("unsatisfied") << QByteArray("bytes */10") << Faixa();
        QTest::newRow("other unit") << QByteArray("items 0-1/2") << Faixa();
        // Only bare digits count. A general number parser would take "+1" as 1.
        QTest::newRow("signed start") << QByteArray("bytes +1-3/10") << Faixa();
        QTest::newRow("no total") << QByteArray("bytes 0-3") << Faixa();
        QTest::newRow("empty") << QByteArray() << Faixa();
        // The total has 20 digits, while the largest signed 64-bit number has 19. It must yield
        // nothing rather than a wrapped or clamped size.
        QTest::newRow("past 63 bits") << QByteArray("bytes 0-1/99999999999999999999") << Faixa();
    }
    void faixaDeConteudo()
    {
        QFETCH(QByteArray, valor);
        QTEST(LerFaixa(valor), "faixa");
    }

    void validador_data()
    {
        QTest::addColumn<QByteArray>("etag");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<Validador>("validador");
        const QByteArray data = "Wed, 21 Oct 2026 07:28:00 GMT";
        QTest::newRow("strong tag") << QByteArray("\"v1\"") << data << Validador{Validador::Tipo::Etag, "\"v1\""};
        // HTTP does not allow a weak tag to vouch for byte ranges, because two bodies with the
        // same weak tag may differ in their bytes. The date is used instead when there is one.
        QTest::newRow("weak tag, date") << QByteArray("W/\"v1\"") << data << Validador{Validador::Tipo::Data, data};
        // A weak tag with no date gets a kind of its own, with an empty value, so that it stays
        // distinct from an answer carrying no validator.
        QTest::newRow("weak tag alone") << QByteArray("W/\"v1\"") << QByteArray() << Validador{Validador::Tipo::SoFraco, {}};
        QTest::newRow("date alone") << QByteArray() << data << Validador{Validador::Tipo::Data, data};
        QTest::newRow("none") << QByteArray() << QByteArray() << Validador{};
    }
    void validador()
    {
        QFETCH(QByteArray, etag);
        QFETCH(QByteArray, data);
        RespostaHttp resposta;
        // The header is added only when the row has a value, so an empty column tests a missing
        // header and not one with an empty value.
        if (!etag.isEmpty())
            resposta.cabecalhos.append({"ETag", etag});
        if (!data.isEmpty())
            resposta.cabecalhos.append({"Last-Modified", data});
        QTEST(ValidadorDaResposta(resposta), "validador");
    }

    // An answer to "Range: bytes=1048576-" of a 3,145,728-byte file known by
    // the tag "v1"; its length as the client read it (-1 none).
    void avaliacaoDaContinuacao_data()
    {
        using A = AvaliacaoDaContinuacao;
        using V = A::Veredito;
        QTest::addColumn<qint64>("total"); // the download's, -1 unknown
        QTest::addColumn<int>("status");
        QTest::addColumn<Cabecalhos>("cabecalhos");
        QTest::addColumn<qint64>("tamanho");
        QTest::addColumn<A>("avaliacao");
        const QPair<QByteArray, QByteArray> v1{"ETag", "\"v1\""};
        const auto faixa = [](const char *valor) { return QPair<QByteArray, QByteArray>{"Content-Range", valor}; };
        const qint64 T = 3145728;
        const qint64 sem = -1;
        QTest::newRow("the rest") << T << 206 << Cabecalhos{v1, faixa("bytes 1048576-3145727/3145728")} << qint64(2097152)
                                  << A{V::Aceita, 3145727, T};
        QTest::newRow("the rest, no length") << T << 206 << Cabecalhos{v1, faixa("bytes 1048576-3145727/3145728")} << sem
                                             << A{V::Aceita, 3145727, T};
        QTest::newRow("an honest shorter range")
            << T << 206 << Cabecalhos{v1, faixa("bytes 1048576-1310719/3145728")} << qint64(262144) << A{V::Aceita, 1310719, T};
        QTest::newRow("total from the range when unknown")
            << qint64(-1) << 206 << Cabecalhos{v1, faixa("bytes 1048576-1310719/3145728")} << sem << A{V::Aceita, 1310719, T};
        QTest::newRow("the rest claimed, half its length")
            << T << 206 << Cabecalhos{v1, faixa("bytes 1048576-3145727/3145728")} << qint64(1048576) << A{V::Invalida};
        QTest::newRow("5,000 more than the range")
            << T << 206 << Cabecalhos{v1, faixa("bytes 1048576-3145727/3145728")} << qint64(2102152) << A{V::Invalida};
        QTest::newRow("another total") << T << 206 << Cabecalhos{v1, faixa("bytes 1048576-3150727/3150728")} << sem << A{V::Invalida};
        QTest::newRow("end past the total") << T << 206 << Cabecalhos{v1, faixa("bytes 1048576-3145728/3145728")} << sem << A{V::Invalida};
        QTest::newRow("unknown total twice") << qint64(-1) << 206 << Cabecalhos{v1, faixa("bytes 1048576-3145727/*")} << sem << A{};
        QTest::newRow("another start") << T << 206 << Cabecalhos{v1, faixa("bytes 1048577-3145727/3145728")} << sem << A{};
        QTest::newRow("another tag") << T << 206 << Cabecalhos{{"ETag", "\"v2\""}, faixa("bytes 1048576-3145727/3145728")} << sem << A{};
        QTest::newRow("no Content-Range") << T << 206 << Cabecalhos{v1} << sem << A{};
        QTest::newRow("416: the file is asked for from its start")
            << T << 416 << Cabecalhos{faixa("bytes */3145728")} << sem << A{V::ForaDoArquivo};
        QTest::newRow("a page") << T << 200 << Cabecalhos{{"Content-Type", "text/html"}} << sem << A{};
        QTest::newRow("the whole file again") << T << 200 << Cabecalhos{{"ETag", "\"v2\""}} << qint64(4000000)
                                              << A{V::Recomeca, -1, 4000000};
    }
    void avaliacaoDaContinuacao()
    {
        QFETCH(qint64, total);
        QFETCH(int, status);
        QFETCH(Cabecalhos, cabecalhos);
        QFETCH(qint64, tamanho);
        RespostaHttp resposta;
        resposta.status = status;
        resposta.cabecalhos = cabecalhos;
        resposta.tamanho = tamanho;
        const PedidoDeContinuacao pedido{1048576, total, Validador{Validador::Tipo::Etag, "\"v1\""}};
        QTEST(AvaliarContinuacao(pedido, resposta), "avaliacao");
    }

    // The record of a partial: what it writes reads back; anything else reads as nothing.
    void registroDoParcial_data()
    {
        using Registro = std::optional<RegistroDoParcial>;
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<Registro>("registro");
        const RegistroDoParcial etag{"https://h/uc?export=download&id=1A", 8388608, {Validador::Tipo::Etag, "\"v1\""}, 2097152};
        const RegistroDoParcial data{"https://h/x", 5, {Validador::Tipo::Data, "Wed, 21 Oct 2026 07:28:00 GMT"}, 0};
        const RegistroDoParcial semValidador{"https://h/x", -1, {}, 7};
        // Each kind is written and read back: a tag, a date, and no validator with an unknown
        // total of -1.
        for (const RegistroDoParcial &r : {etag, data, semValidador})
            QTest::newRow(("written, " + r.endereco).constData()) << TextoDoRegistro(r) << Registro(r);
        // Losing the last five characters, as when a write is interrupted, must make the whole
        // record unreadable rather than give a shorter count.
        QByteArray cortado = TextoDoRegistro(etag);
        cortado.chop(5);
        QTest::newRow("cut short") << cortado << Registro();
        QTest::newRow("empty") << QByteArray() << Registro();
        QTest::newRow("another head") << TextoDoRegistro(etag).replace("Tavolune parcial 1", "Tavolune parcial 2") << Registro();
        // The count is written as 20 digits padded with zeros, and the same number in 7 digits is
        // refused. These rows depend on replace finding its text: if the written format changed,
        // the record would stay valid and the row would fail.
        QTest::newRow("count of another width") << TextoDoRegistro(etag).replace("00000000000002097152", "2097152") << Registro();
        // The minus takes the place of one zero, so the width is still 20 and only the sign can
        // cause the refusal.
        QTest::newRow("negative count") << TextoDoRegistro(etag).replace("00000000000002097152", "-0000000000002097152") << Registro();
        // The validator's line starts with a letter for its kind, E for a tag, followed directly
        // by the value.
        QTest::newRow("unknown validator kind") << TextoDoRegistro(etag).replace("\nE\"v1\"", "\nX\"v1\"") << Registro();
    }
    void registroDoParcial()
    {
        QFETCH(QByteArray, texto);
        QTEST(LerRegistro(texto), "registro");
    }

    void parcialContinuavel_data()
    {
        QTest::addColumn<RegistroDoParcial>("registro");
        QTest::addColumn<bool>("continuavel");
        const RegistroDoParcial base{"https://h/a", 100, {Validador::Tipo::Etag, "\"v1\""}, 40};
        QTest::newRow("strong tag") << base << true;
        // Each row below departs from the good record in one respect, so a failure points to a
        // single rule. Going back to base is needed before another field is changed; successive
        // validators simply overwrite each other.
        RegistroDoParcial r = base;
        r.validador = {Validador::Tipo::Data, "Wed, 21 Oct 2026 07:28:00 GMT"};
        QTest::newRow("date") << r << true;
        r.validador = {};
        QTest::newRow("no validator") << r << false;
        r.validador = {Validador::Tipo::SoFraco, {}};
        QTest::newRow("weak tag only") << r << false;
        r = base;
        r.total = -1;
        QTest::newRow("no total") << r << false;
        r = base;
        r.endereco = "https://h/b";
        QTest::newRow("another entry") << r << false;
        r = base;
        // One byte more on disk than the total of 100 cannot be a part of that file.
        r.noDisco = 101;
        QTest::newRow("more than the total") << r << false;
    }
    void parcialContinuavel()
    {
        QFETCH(RegistroDoParcial, registro);
        QTEST(ParcialContinuavel(registro, "https://h/a"), "continuavel");
    }

    void identificadorCodificado_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("codificado");
        QTest::newRow("valid unchanged") << u"1lmLXLCTbudNEw8GDv-jFpDDqdfG_izgr"_s << u"1lmLXLCTbudNEw8GDv-jFpDDqdfG_izgr"_s;
        QTest::newRow("unreserved") << u"a.b~c"_s << u"a.b~c"_s;
        // A blank becomes %20, and & and = are escaped so that an identifier cannot add parameters
        // of its own to the query.
        QTest::newRow("blanks ; & # =") << u" id;x&y=z#f "_s << u"%20id%3Bx%26y%3Dz%23f%20"_s;
        QTest::newRow("UTF-8") << u"ç"_s << u"%C3%A7"_s;
    }
    void identificadorCodificado()
    {
        QFETCH(QString, id);
        QTEST(CodificarIdentificador(id), "codificado");
    }

    void posicaoDoProgresso_data()
    {
        QTest::addColumn<qint64>("esperado");
        QTest::addColumn<qint64>("lidos");
        QTest::addColumn<int>("posicao");
        // The casts matter: Qt Test requires each value streamed into a row to have exactly the
        // type of its column.
        QTest::newRow("no length") << qint64(-1) << qint64(500) << 0;
        QTest::newRow("zero length") << qint64(0) << qint64(500) << 0;
        // Halves go to the even neighbour: 1 of 200 is 0.5 and gives 0, 3 of 200 is 1.5 and gives
        // 2, 5 of 200 is 2.5 and gives 2 again.
        QTest::newRow("0.5 to even 0") << qint64(200) << qint64(1) << 0;
        QTest::newRow("1.5 to even 2") << qint64(200) << qint64(3) << 2;
        QTest::newRow("2.5 to even 2") << qint64(200) << qint64(5) << 2;
        QTest::newRow("whole") << qint64(1000) << qint64(1000) << 100;
        QTest::newRow("beyond, clamped") << qint64(100) << qint64(150) << 100;
        // 7 GiB read of 1 byte expected is over 751 billion percent, far past a 32-bit int, so the
        // clamp to 100 must come before the value is narrowed.
        QTest::newRow("millions of percent") << qint64(1) << qint64(7) * 1024 * 1024 * 1024 << 100;
        QTest::newRow("negative read count") << qint64(100) << qint64(-5) << 0;
        QTest::newRow("64-bit counts") << qint64(8) * 1024 * 1024 * 1024 << qint64(6) * 1024 * 1024 * 1024 << 75;
        QTest::newRow("half") << qint64(1000) << qint64(500) << 50;
        QTest::newRow("more than announced fills the bar") << qint64(1000) << qint64(1500) << 100;
        QTest::newRow("no length, more than nothing") << qint64(-1) << qint64(1500) << 0;
    }
    void posicaoDoProgresso()
    {
        QFETCH(qint64, esperado);
        QFETCH(qint64, lidos);
        QTEST(PosicaoDoProgresso(esperado, lidos), "posicao");
    }

    // --- the bar's words ---------------------------------------------------

    void tamanhos_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("texto");
        constexpr qint64 MiB = 1024 * 1024;
        QTest::newRow("nothing") << qint64(0) << u"0 bytes"_s;
        QTest::newRow("below a KB") << qint64(1023) << u"1023 bytes"_s;
        QTest::newRow("one KB") << qint64(1024) << u"1,0 KB"_s;
        QTest::newRow("half a tenth rounds up") << qint64(1536 - 1) << u"1,5 KB"_s;
        QTest::newRow("the last KB") << qint64(MiB - 52) << u"1023,9 KB"_s;
        QTest::newRow("rounds to 1024 KB: one MB") << qint64(MiB - 51) << u"1,0 MB"_s;
        QTest::newRow("one MB") << MiB << u"1,0 MB"_s;
        QTest::newRow("a board-view pack's share") << qint64(312.4 * MiB) << u"312,4 MB"_s;
        QTest::newRow("the last MB") << qint64(1024 * MiB - 52 * 1024) << u"1023,9 MB"_s;
        QTest::newRow("one GB") << 1024 * MiB << u"1,0 GB"_s;
        QTest::newRow("2 GB") << 2048 * MiB << u"2,0 GB"_s;
        QTest::newRow("beyond GB, still GB") << 5 * 1024 * 1024 * MiB << u"5120,0 GB"_s;
    }
    void tamanhos()
    {
        QFETCH(qint64, bytes);
        QTEST(TextoDoTamanho(bytes), "texto");
    }

    void tempoRestante_data()
    {
        QTest::addColumn<qint64>("segundos");
        QTest::addColumn<QString>("texto");
        QTest::newRow("1 s") << qint64(1) << u"faltam 1 s"_s;
        QTest::newRow("25 s") << qint64(25) << u"faltam 25 s"_s;
        QTest::newRow("59 s") << qint64(59) << u"faltam 59 s"_s;
        QTest::newRow("60 s") << qint64(60) << u"faltam 1 min"_s;
        QTest::newRow("61 s") << qint64(61) << u"faltam 1 min 01 s"_s;
        QTest::newRow("whole minutes") << qint64(180) << u"faltam 3 min"_s;
        QTest::newRow("minutes and seconds") << qint64(212) << u"faltam 3 min 32 s"_s;
        QTest::newRow("the last second with seconds") << qint64(599) << u"faltam 9 min 59 s"_s;
        QTest::newRow("ten minutes") << qint64(600) << u"faltam 10 min"_s;
        QTest::newRow("minutes round down") << qint64(629) << u"faltam 10 min"_s;
        QTest::newRow("minutes round up") << qint64(630) << u"faltam 11 min"_s;
        QTest::newRow("just under an hour") << qint64(3569) << u"faltam 59 min"_s;
        QTest::newRow("rounds to an hour") << qint64(3570) << u"faltam 1 h"_s;
        QTest::newRow("one hour") << qint64(3600) << u"faltam 1 h"_s;
        QTest::newRow("hours and minutes") << qint64(3900) << u"faltam 1 h 05 min"_s;
        QTest::newRow("a day and more") << qint64(90000) << u"faltam 25 h"_s;
    }
    void tempoRestante()
    {
        QFETCH(qint64, segundos);
        QTEST(TextoDoTempoRestante(segundos), "texto");
    }

    void textoDoAndamento_data()
    {
        QTest::addColumn<qint64>("lidos");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<double>("velocidade"); // bytes a second; below 0 when none is known
        QTest::addColumn<QString>("texto");
        constexpr qint64 MiB = 1024 * 1024;
        const qint64 parte = qint64(312.4 * MiB);
        const qint64 pacote = 820 * MiB;
        const double linha = 2.4 * MiB;
        QTest::newRow("a shop line") << parte << pacote << linha << u"38% · 312,4 de 820,0 MB · 2,4 MB/s · faltam 3 min 32 s"_s;
        QTest::newRow("no total") << parte << qint64(-1) << linha << u"312,4 MB · 2,4 MB/s"_s;
        QTest::newRow("a total of 0 is none") << qint64(500) << qint64(0) << -1.0 << u"500 bytes"_s;
        QTest::newRow("no speed yet") << qint64(0) << pacote << -1.0 << u"0% · 0,0 de 820,0 MB"_s;
        QTest::newRow("a stalled line") << parte << pacote << 0.0 << u"38% · 312,4 de 820,0 MB · 0 bytes/s"_s;
        QTest::newRow("all arrived") << pacote << pacote << linha << u"100% · 820,0 de 820,0 MB · 2,4 MB/s"_s;
        QTest::newRow("more than announced") << pacote + 1 << pacote << linha << u"100% · 820,0 de 820,0 MB · 2,4 MB/s"_s;
        QTest::newRow("the total's unit for both")
            << qint64(512) << qint64(900) << 100.0 << u"57% · 512 de 900 bytes · 100 bytes/s · faltam 4 s"_s;
        QTest::newRow("a slow line, an hour and more")
            << qint64(0) << 1024 * MiB << 256.0 * 1024 << u"0% · 0,0 de 1,0 GB · 256,0 KB/s · faltam 1 h 08 min"_s;
        QTest::newRow("a fraction of a byte left rounds up")
            << pacote - 1 << pacote << linha << u"100% · 820,0 de 820,0 MB · 2,4 MB/s · faltam 1 s"_s;
    }
    void textoDoAndamento()
    {
        QFETCH(qint64, lidos);
        QFETCH(qint64, total);
        QFETCH(double, velocidade);
        QTEST(TextoDoAndamento(lidos, total, velocidade < 0 ? std::nullopt : std::optional<double>(velocidade)), "texto");
    }

    void textoDaEspera_data()
    {
        QTest::addColumn<qint64>("lidos");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("restanteMs");
        QTest::addColumn<QString>("texto");
        constexpr qint64 MiB = 1024 * 1024;
        const qint64 parte = qint64(312.4 * MiB);
        QTest::newRow("8 s") << parte << 820 * MiB << qint64(8000) << u"38% · 312,4 de 820,0 MB · conexão perdida, nova tentativa em 8 s"_s;
        QTest::newRow("a part of a second counts whole")
            << parte << 820 * MiB << qint64(7001) << u"38% · 312,4 de 820,0 MB · conexão perdida, nova tentativa em 8 s"_s;
        QTest::newRow("the last second") << parte << 820 * MiB << qint64(1)
                                         << u"38% · 312,4 de 820,0 MB · conexão perdida, nova tentativa em 1 s"_s;
        QTest::newRow("the try under way") << parte << 820 * MiB << qint64(0)
                                           << u"38% · 312,4 de 820,0 MB · conexão perdida, tentando novamente"_s;
        QTest::newRow("a try that takes long to connect")
            << parte << 820 * MiB << qint64(-30000) << u"38% · 312,4 de 820,0 MB · conexão perdida, tentando novamente"_s;
        QTest::newRow("no total") << parte << qint64(-1) << qint64(16000) << u"312,4 MB · conexão perdida, nova tentativa em 16 s"_s;
    }
    void textoDaEspera()
    {
        QFETCH(qint64, lidos);
        QFETCH(qint64, total);
        QFETCH(qint64, restanteMs);
        QTEST(TextoDaEspera(lidos, total, restanteMs), "texto");
    }

    // Room for so many characters: the sizes go first, the rest stays whole while it fits.
    void textoMaisCurto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("caracteres");
        QTest::addColumn<QString>("curto");
        const QString andamento = u"38% · 312,4 de 820,0 MB · 2,4 MB/s · faltam 3 min 32 s"_s;
        const QString espera = u"38% · 312,4 de 820,0 MB · conexão perdida, nova tentativa em 8 s"_s;
        QTest::newRow("it fits") << andamento << 100 << andamento;
        QTest::newRow("the sizes go") << andamento << 40 << u"38% · 2,4 MB/s · faltam 3 min 32 s"_s;
        QTest::newRow("then the speed") << andamento << 25 << u"38% · faltam 3 min 32 s"_s;
        QTest::newRow("the countdown stays") << espera << 50 << u"38% · conexão perdida, nova tentativa em 8 s"_s;
        QTest::newRow("two pieces are left to the caller") << espera << 10 << u"38% · conexão perdida, nova tentativa em 8 s"_s;
    }
    void textoMaisCurto()
    {
        QFETCH(QString, texto);
        QFETCH(int, caracteres);
        QTEST(TextoMaisCurto(texto, [&](const QString &t) { return t.size() <= caracteres; }), "curto");
    }

    void mediaDeVelocidade_data()
    {
        QTest::addColumn<Amostras>("amostras");
        QTest::addColumn<qint64>("agoraMs");
        QTest::addColumn<double>("esperada"); // bytes a second; below 0 when none is told
        constexpr qint64 MiB = 1024 * 1024;
        // Stretches of {MiB a second, seconds}, one after the other, a report every 100 ms.
        const auto linha = [](std::initializer_list<std::pair<double, int>> trechos) {
            Amostras amostras{{0, 0}};
            double bytes = 0;
            qint64 ms = 0;
            for (const auto &[taxa, segundos] : trechos) {
                for (int i = 0; i < segundos * 10; ++i) {
                    ms += 100;
                    bytes += taxa * MiB / 10;
                    amostras.append({ms, qint64(bytes)});
                }
            }
            return amostras;
        };
        QTest::newRow("nothing yet") << Amostras{} << qint64(0) << -1.0;
        QTest::newRow("under a second") << Amostras{{0, 0}, {400, MiB}} << qint64(900) << -1.0;
        QTest::newRow("one second") << Amostras{{0, 0}, {1000, MiB}} << qint64(1000) << double(MiB);
        QTest::newRow("steady") << linha({{1, 10}}) << qint64(10000) << double(MiB);
        // The whole download's average would be 2.2 MiB/s.
        QTest::newRow("the last seconds, not the whole download") << linha({{4, 4}, {1, 6}}) << qint64(10000) << double(MiB);
        QTest::newRow("a stalled line falls") << linha({{1, 5}}) << qint64(8000) << 0.4 * MiB;
        QTest::newRow("a line stalled over the whole span") << linha({{1, 5}}) << qint64(10000) << 0.0;
        QTest::newRow("a download that started over") << Amostras{{0, 5 * MiB}, {2000, MiB}} << qint64(2000) << 0.0;
    }
    void mediaDeVelocidade()
    {
        QFETCH(Amostras, amostras);
        QFETCH(qint64, agoraMs);
        QFETCH(double, esperada);
        MediaDeVelocidade media;
        for (const auto &[ms, bytes] : amostras)
            media.Registrar(ms, bytes);
        const std::optional<double> obtida = media.BytesPorSegundo(agoraMs);
        QCOMPARE(obtida.has_value(), esperada >= 0);
        if (obtida)
            QVERIFY2(std::abs(*obtida - esperada) < 1, qPrintable(QString::number(*obtida)));
    }

    // The reports of one download as the bar shows them, on one clock.
    void andamentoDoDownload()
    {
        using Estado = ProgressoDoDownload::Estado;
        constexpr qint64 MiB = 1024 * 1024;
        AndamentoDoDownload andamento;
        QCOMPARE(andamento.Agora(0), ProgressoDoDownload{}); // nothing before the first answer
        andamento.Recebidos(0, 4 * MiB, 0);
        QCOMPARE(andamento.Agora(0), (ProgressoDoDownload{0, u"0% · 0,0 de 4,0 MB"_s, Estado::Recebendo}));
        andamento.Recebidos(0, 4 * MiB, MiB);
        andamento.Recebidos(1000, 4 * MiB, 2 * MiB);
        QCOMPARE(andamento.Agora(1000), (ProgressoDoDownload{50, u"50% · 2,0 de 4,0 MB · 2,0 MB/s · faltam 1 s"_s, Estado::Recebendo}));
        andamento.Esperando(1000, 2000);
        QCOMPARE(andamento.Agora(1000),
                 (ProgressoDoDownload{50, u"50% · 2,0 de 4,0 MB · conexão perdida, nova tentativa em 2 s"_s, Estado::Esperando}));
        QCOMPARE(andamento.Agora(2500).texto, u"50% · 2,0 de 4,0 MB · conexão perdida, nova tentativa em 1 s"_s);
        QCOMPARE(andamento.Agora(3000).texto, u"50% · 2,0 de 4,0 MB · conexão perdida, tentando novamente"_s);
        // The wait counts in the speed: nothing arrived meanwhile.
        andamento.Recebidos(3000, 4 * MiB, 2 * MiB);
        QCOMPARE(andamento.Agora(3000), (ProgressoDoDownload{50, u"50% · 2,0 de 4,0 MB · 682,7 KB/s · faltam 3 s"_s, Estado::Recebendo}));
        // A later moment without a report: the speed of a line that went quiet.
        QCOMPARE(andamento.Agora(9000).texto, u"50% · 2,0 de 4,0 MB · 0 bytes/s"_s);
    }

    void paginasDoServidor()
    {
        const QUrl base(u"https://drive.google.com/uc?export=download&id=X"_s);
        // A GET form sends its hidden fields as the query, in page order. The submit button has no
        // name attribute and so adds nothing.
        const PaginaDoServidor form2024 =
            AnalisarPagina(u"<form id=\"download-form\" action=\"https://drive.usercontent.google.com/download\" method=\"get\">"
                           "<input type=\"submit\" id=\"uc-download-link\" value=\"التنزيل على أيّ حال\"/>"
                           "<input type=\"hidden\" name=\"id\" value=\"X\"><input type=\"hidden\" name=\"export\" value=\"download\">"
                           "<input type=\"hidden\" name=\"confirm\" value=\"t\"><input type=\"hidden\" name=\"uuid\" value=\"u-1\">"
                           "<input type=\"hidden\" name=\"at\" value=\"AN_67v2X%3A1728940914781\"></form>"_s,
                           base);
        QCOMPARE(form2024.tipo, PaginaDoServidor::Tipo::Confirmacao);
        QCOMPARE(form2024.metodo, QByteArray("GET"));
        // The field's value holds the literal text "%3A", so its percent sign must itself be
        // encoded, giving "%253A". Left as "%3A", the server would decode it to a colon and
        // receive another value.
        QCOMPARE(form2024.endereco.toString(QUrl::FullyEncoded),
                 u"https://drive.usercontent.google.com/download?id=X&export=download&confirm=t&uuid=u-1&at=AN_67v2X%253A1728940914781"_s);

        // Here the parameters are already in the action, with &amp; standing for &. They must be
        // decoded and stay in the address, and the method is POST.
        const PaginaDoServidor form2023 = AnalisarPagina(
            u"<form id=\"download-form\" action=\"https://drive.google.com/uc?id=X&amp;export=download&amp;confirm=t&amp;uuid=U\" "
            "method=\"post\"><input type=\"submit\" id=\"uc-download-link\" value=\"Download anyway\"/></form>"_s,
            base);
        QCOMPARE(form2023,
                 (PaginaDoServidor{PaginaDoServidor::Tipo::Confirmacao,
                                   "POST",
                                   QUrl(u"https://drive.google.com/uc?id=X&export=download&confirm=t&uuid=U"_s),
                                   {},
                                   {}}));

        // With no form, the link's own address is followed. It starts with a slash, so its scheme
        // and host come from the page's address.
        const PaginaDoServidor link = AnalisarPagina(
            u"<a id=\"uc-download-link\" class=\"goog-inline-block\" href=\"/uc?export=download&amp;confirm=Ab_1&amp;id=X\">Download anyway</a>"_s,
            base);
        QCOMPARE(link,
                 (PaginaDoServidor{PaginaDoServidor::Tipo::Confirmacao,
                                   "GET",
                                   QUrl(u"https://drive.google.com/uc?export=download&confirm=Ab_1&id=X"_s),
                                   {},
                                   {}}));

        const auto recusa = [](const QString &motivo) { return PaginaDoServidor{PaginaDoServidor::Tipo::Recusa, {}, {}, {}, motivo}; };
        QCOMPARE(AnalisarPagina(QString::fromUtf8(PaginaDeCota), base), recusa(Cota()));
        // This page has no error paragraph; its address on the login host accompanies a reason
        // that speaks of sharing, not of the page's text.
        QCOMPARE(AnalisarPagina(u"<html>Sign in</html>"_s, QUrl(u"https://accounts.google.com/ServiceLogin?x"_s)),
                 recusa(u"o arquivo não está compartilhado publicamente (o servidor pede login)."_s));
        QCOMPARE(AnalisarPagina(u"<p class=\"uc-error-subcaption\">Ocorreu &quot;algo&quot;.</p>"_s, base), recusa(u"Ocorreu \"algo\"."_s));
        // Only the kind is checked for a page with nothing recognisable, which leaves the wording
        // of the reason free.
        QCOMPARE(AnalisarPagina(u"<html>nada</html>"_s, base).tipo, PaginaDoServidor::Tipo::Recusa);
    }

    // What a refusal page says, its character references decoded.
    void textoDaPagina_data()
    {
        QTest::addColumn<QString>("escrito");
        QTest::addColumn<QString>("lido");
        QTest::newRow("named") << u"&quot;a&quot; &amp; &lt;b&gt; &apos;c&apos;"_s << u"\"a\" & <b> 'c'"_s;
        QTest::newRow("decimal") << u"Don&#39;t &#233;"_s << u"Don't é"_s;
        QTest::newRow("hexadecimal, either x") << u"&#x27;&#X41;&#xe9;"_s << u"'Aé"_s;
        // This character lies past U+FFFF, so one reference must become two UTF-16 units.
        QTest::newRow("beyond the BMP") << u"&#128190; &#x1F4BE;"_s << u"\U0001F4BE \U0001F4BE"_s;
        // Decoding &amp; yields the text "&#39;", which must not be decoded again into an
        // apostrophe.
        QTest::newRow("one pass only") << u"&amp;#39;"_s << u"&#39;"_s;
        // Zero, a number one past the last code point 0x10FFFF, and an unknown name are left
        // exactly as written.
        QTest::newRow("no such character kept") << u"&#0; &#x110000; &bogus;"_s << u"&#0; &#x110000; &bogus;"_s;
    }
    void textoDaPagina()
    {
        QFETCH(QString, escrito);
        // The text goes inside the paragraph that AnalisarPagina takes its reason from, so the
        // decoding is observed through motivo.
        const QString pagina = u"<p class=\"uc-error-subcaption\">"_s + escrito + u"</p>"_s;
        QTEST(AnalisarPagina(pagina, QUrl(u"https://drive.google.com/uc?id=X"_s)).motivo, "lido");
    }
};

// Supplies a main with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TesteDownload)
#include "tst_download.moc"
