/*
 * Runs an HTTP client against a local HTTPS host and checks what it returns or throws. A test
 * defines routes on the host, makes a ClienteHttp, calls Get, and then compares the reply, the
 * error text or the host's record of requests. The host m_host is shared by the tests, and
 * clearing its record leaves its routes in place. A failed request arrives as an ErroPlataforma
 * exception, which ErroDe turns into text for the comparisons.
 */
#include "ClienteHttp.h"
#include "Erro.h"
#include "PrincipalDeTeste.h"

using namespace Qt::StringLiterals;

namespace {

// 16 MiB, far above the largest body read with it (about 280,000 bytes), so no test here comes
// near it.
constexpr qsizetype Limite = 16 * 1024 * 1024;

Rota Texto(const QByteArray &corpo, int status = 200)
{
    return RotaCom("text/plain; charset=utf-8", corpo, status);
}

// Runs a request and returns the error's message, or an empty text.
template<typename F>
QString ErroDe(F pedido)
{
    try {
        pedido();
    } catch (const ErroPlataforma &erro) {
        // Only ErroPlataforma is turned into text; an exception of another type passes on to the
        // caller.
        return erro.Mensagem();
    }
    // Empty means that nothing was thrown, so a request that succeeds by mistake fails the message
    // comparisons below.
    return {};
}

} // namespace

class TesteClienteHttp : public QObject
{
    Q_OBJECT

    HostHttps m_host;

private slots:
    // Qt Test calls this before each test function and each data row, so counts and first() see
    // only the requests of the current row.
    void init() { m_host.LimparPedidos(); }

    void enviaOAgenteEDevolveOStatusSemErro_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }
    void enviaOAgenteEDevolveOStatusSemErro()
    {
        QFETCH(int, status);
        // The status is repeated in the body: the 404 row expects "corpo 404", so an answer left
        // from another row cannot pass.
        m_host.Definir("/status", Texto("corpo " + QByteArray::number(status), status));
        ClienteHttp cliente(HostHttps::ArquivoCa());
        const RespostaHttp resposta = cliente.Get(QUrl(m_host.Url(u"/status"_s)), Limite);
        QCOMPARE(resposta.status, status);
        QCOMPARE(resposta.corpo, "corpo " + QByteArray::number(status));
        QCOMPARE(m_host.Pedidos().size(), 1);
        QCOMPARE(m_host.Pedidos().first().Cabecalho("user-agent"), QByteArray("Embarcadero URI Client/1.0"));
    }

    void segueCincoRedirecionamentosERecusaOSexto()
    {
        m_host.Definir("/fim", Texto("cheguei"));
        m_host.DefinirCadeia("/cinco", 5, "/fim");
        m_host.DefinirCadeia("/seis", 6, "/fim");
        ClienteHttp cliente(HostHttps::ArquivoCa());
        const RespostaHttp resposta = cliente.Get(QUrl(m_host.Url(u"/cinco"_s)), Limite);
        QCOMPARE(resposta.status, 200);
        QCOMPARE(resposta.corpo, QByteArray("cheguei"));
        QCOMPARE(resposta.endereco.path(), u"/fim"_s);
        // The chain of five has already left its requests in the record; without this the count
        // below would include them.
        m_host.LimparPedidos();
        // Request 1 gets redirect 1, and so on until request 6 gets redirect 6, which is one too
        // many: six requests are recorded and /fim is not among them.
        QCOMPARE(ErroDe([&] { cliente.Get(QUrl(m_host.Url(u"/seis"_s)), Limite); }), u"Maximum number of redirections (5) exceeded"_s);
        QCOMPARE(m_host.Pedidos().size(), 6); // the sixth redirect is not followed
    }

    void redirecionamentoParaHttpERecusado()
    {
        Rota rota;
        rota.status = 302;
        rota.cabecalhos = {{"Location", "http://127.0.0.1:1/inseguro"}};
        m_host.Definir("/rebaixa", rota);
        ClienteHttp cliente(HostHttps::ArquivoCa());
        // Looking for HTTPS in the message ties the refusal to the scheme of the new address, not
        // to whether something listens on port 1.
        QVERIFY(ErroDe([&] { cliente.Get(QUrl(m_host.Url(u"/rebaixa"_s)), Limite); }).contains(u"HTTPS"_s));
    }

    void cookiesValemSoParaOProprioCliente()
    {
        Rota define = Texto("ok");
        // Of these three cookies only the first may go to /exige: the second is bound to /outro,
        // and Max-Age=0 makes the third expire at once.
        define.cabecalhos.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("sessao=abc123; Path=/")));
        define.cabecalhos.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("outra=x; Path=/outro")));
        define.cabecalhos.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("velha=y; Path=/; Max-Age=0")));
        m_host.Definir("/define", define);
        Rota exige = Texto("com cookie");
        // The host answers 403 when this cookie is not sent, which the last comparison of the test
        // relies on.
        exige.exigirCookie = "sessao=abc123";
        m_host.Definir("/exige", exige);
        {
            ClienteHttp cliente(HostHttps::ArquivoCa());
            cliente.Get(QUrl(m_host.Url(u"/define"_s)), Limite);
            QCOMPARE(cliente.Get(QUrl(m_host.Url(u"/exige"_s)), Limite).status, 200);
            QCOMPARE(m_host.Pedidos().last().Cabecalho("cookie"), QByteArray("sessao=abc123")); // path and expiry kept
            QCOMPARE(m_host.Pedidos().last().Cabecalho("host"), u"127.0.0.1:%1"_s.arg(m_host.Porta()).toLatin1());
        }
        // A new client starts with no cookies, although the first one received some from the same
        // host.
        ClienteHttp novo(HostHttps::ArquivoCa());
        QCOMPARE(novo.Get(QUrl(m_host.Url(u"/exige"_s)), Limite).status, 403);
    }

    void enquadramentosECompressoes_data()
    {
        QTest::addColumn<QByteArray>("compressao");
        QTest::addColumn<qint64>("pedacos");
        QTest::addColumn<bool>("semTamanho");
        QTest::addColumn<bool>("interino");
        QTest::newRow("length") << QByteArray() << qint64(-1) << false << false;
        QTest::newRow("close-delimited") << QByteArray() << qint64(-1) << true << false;
        QTest::newRow("chunked") << QByteArray() << qint64(777) << false << false;
        QTest::newRow("gzip") << QByteArray("gzip") << qint64(-1) << false << false;
        // Pieces of 100 bytes split the gzip data at arbitrary points, so decompression has to
        // carry its state from one piece to the next.
        QTest::newRow("gzip, chunked") << QByteArray("gzip") << qint64(100) << false << false;
        QTest::newRow("deflate (zlib)") << QByteArray("deflate") << qint64(-1) << false << false;
        // Servers use the name deflate both for zlib data and for raw deflate data, so both forms
        // are tried; this row also ends the body by closing the connection.
        QTest::newRow("deflate (raw)") << QByteArray("deflate-bruto") << qint64(-1) << true << false;
        // The interim answer comes first and must be skipped, or its status would be taken for the
        // final 200.
        QTest::newRow("after 100 Continue") << QByteArray() << qint64(-1) << false << true;
    }
    void enquadramentosECompressoes()
    {
        QFETCH(QByteArray, compressao);
        QFETCH(qint64, pedacos);
        QFETCH(bool, semTamanho);
        QFETCH(bool, interino);
        // 80,000 repetitive bytes and 200,000 generated ones. In the chunked row, pieces of 777
        // bytes make 361 of them, the last one of 280 bytes.
        const QByteArray corpo = QByteArray("Bios-linha;1id\r\n").repeated(5000) + ConteudoGerado(0, 200000);
        Rota rota = Texto(corpo);
        rota.compressao = compressao;
        rota.pedacos = pedacos;
        rota.semTamanho = semTamanho;
        rota.interino = interino;
        m_host.Definir("/corpo", rota);
        ClienteHttp cliente(HostHttps::ArquivoCa());
        const RespostaHttp resposta = cliente.Get(QUrl(m_host.Url(u"/corpo"_s)), Limite);
        QCOMPARE(resposta.status, 200);
        QCOMPARE(resposta.corpo, corpo);
        QCOMPARE(m_host.Pedidos().first().Cabecalho("accept-encoding"), QByteArray("gzip, deflate"));
    }

    void pedacosCortadosSaoErro()
    {
        Rota rota = Texto(QByteArray(50000, 'z'));
        rota.pedacos = 1000;
        // The connection closes after 20,000 of the 50,000 bytes, before the final chunk, so the
        // close must not count as the end of the body.
        rota.cortarEm = 20000;
        m_host.Definir("/cortado", rota);
        ClienteHttp cliente(HostHttps::ArquivoCa());
        QCOMPARE(ErroDe([&] { cliente.Get(QUrl(m_host.Url(u"/cortado"_s)), Limite); }),
                 u"O servidor 127.0.0.1 encerrou a conexão antes do fim da resposta"_s);
    }

    void certificadoNaoConfiavelERecusado()
    {
        HostHttps falso(HostHttps::Certificado::AutoAssinado);
        falso.Definir("/x", Texto("nunca"));
        ClienteHttp cliente(HostHttps::ArquivoCa());
        const QString erro = ErroDe([&] { cliente.Get(QUrl(falso.Url(u"/x"_s)), Limite); });
        QVERIFY2(erro.startsWith(u"Falha na conexão segura"_s), qPrintable(erro));
        // No recorded request means that the client gave up during the handshake, before sending
        // the address or any header.
        QVERIFY(falso.Pedidos().isEmpty());
        // Without the test CA even the valid certificate is refused.
        ClienteHttp semCa;
        // An HTTP error status would give an empty text, as the first test shows for 404 and 500,
        // so a text here comes from the connection itself.
        QVERIFY(!ErroDe([&] { semCa.Get(QUrl(m_host.Url(u"/x"_s)), Limite); }).isEmpty());
    }

    void corpoCortadoEErroMasSemTamanhoVaiAteOFim()
    {
        Rota cortado = Texto(QByteArray(100000, 'x'));
        cortado.cortarEm = 30000;
        m_host.Definir("/cortado", cortado);
        Rota semTamanho = Texto(QByteArray(100000, 'y'));
        // With no size announced, closing the connection is the normal end of the body, while in
        // the route above it comes 70,000 bytes too early.
        semTamanho.semTamanho = true;
        m_host.Definir("/sem-tamanho", semTamanho);
        ClienteHttp cliente(HostHttps::ArquivoCa());
        QVERIFY(!ErroDe([&] { cliente.Get(QUrl(m_host.Url(u"/cortado"_s)), Limite); }).isEmpty());
        QCOMPARE(cliente.Get(QUrl(m_host.Url(u"/sem-tamanho"_s)), Limite).corpo, QByteArray(100000, 'y'));
    }

    void tempoEsgotadoEErro()
    {
        Rota lenta = Texto("tarde");
        lenta.atrasoMs = 3000;
        m_host.Definir("/lenta", lenta);
        // The client waits 500 ms and the host answers after 3000 ms, a margin wide enough for a
        // slow machine.
        ClienteHttp cliente(HostHttps::ArquivoCa(), 500);
        QVERIFY(ErroDe([&] { cliente.Get(QUrl(m_host.Url(u"/lenta"_s)), Limite); }).startsWith(u"Tempo esgotado"_s));
    }

    void conexaoRecusadaEErro()
    {
        quint16 porta;
        {
            // The host takes a free port and releases it at the end of the block, which leaves a
            // port number with no listener.
            HostHttps temporario;
            porta = temporario.Porta();
        }
        ClienteHttp cliente(HostHttps::ArquivoCa());
        QVERIFY(ErroDe([&] { cliente.Get(QUrl(u"https://127.0.0.1:%1/x"_s.arg(porta)), Limite); }).startsWith(u"Conexão recusada"_s));
    }

    void receptorRecebeOCorpoEmBlocosComProgresso()
    {
        Rota grande;
        grande.tamanhoGerado = 3 * 1024 * 1024;
        m_host.Definir("/grande", grande);
        m_host.Definir("/ausente", Texto("nada aqui", 404));
        ClienteHttp cliente(HostHttps::ArquivoCa());
        QByteArray recebido;
        QList<QPair<qint64, qint64>> progresso;
        int comecos = 0;
        ReceptorDoCorpo receptor;
        // The callbacks capture the locals by reference, so those must outlive every Get that uses
        // this receiver.
        receptor.aoComecar = [&](const RespostaHttp &) { ++comecos; };
        receptor.aoReceber = [&](QByteArrayView bloco) { recebido.append(bloco); };
        receptor.aoProgredir = [&](qint64 esperado, qint64 lidos) { progresso.append({esperado, lidos}); };
        const RespostaHttp resposta = cliente.Get(QUrl(m_host.Url(u"/grande"_s)), receptor);
        QCOMPARE(resposta.status, 200);
        QVERIFY(resposta.corpo.isEmpty());
        QCOMPARE(comecos, 1);
        QCOMPARE(recebido, ConteudoGerado(0, 3 * 1024 * 1024));
        // More than two reports means at least one between the opening one, with 0 bytes read, and
        // the closing one, with all 3 MiB.
        QVERIFY(progresso.size() > 2);
        QCOMPARE(progresso.first(), (QPair<qint64, qint64>(3 * 1024 * 1024, 0)));
        QCOMPARE(progresso.last(), (QPair<qint64, qint64>(3 * 1024 * 1024, 3 * 1024 * 1024)));

        progresso.clear();
        recebido.clear();
        QCOMPARE(cliente.Get(QUrl(m_host.Url(u"/ausente"_s)), receptor).status, 404);
        QCOMPARE(recebido, QByteArray("nada aqui"));
        QVERIFY(progresso.isEmpty()); // no progress for answers of 300 and above
    }
};

TAVOLUNE_TEST_MAIN(TesteClienteHttp)
#include "tst_clientehttp.moc"
