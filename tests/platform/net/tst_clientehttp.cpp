#include "catalogue/Catalogo.h"
#include "download/Download.h"
#include "download/Transferencia.h"
#include "platform/Erro.h"
#include "platform/net/ClienteHttp.h"
#include "tests/support/ArquivosDeTeste.h"
#include "tests/support/Esperas.h"
#include "tests/support/HostHttps.h"
#include "tests/support/MemoriaDoProcesso.h"
#include "tests/support/RelogioManual.h"
#include "update/Versao.h"

#include <QDir>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtTest>

#include <zlib.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Ceiling in bytes handed to Get when a body is kept in memory. At 16 MiB it lies far above the
// bodies of the tests that pass it, so it is never what ends their requests; the rows about
// ceilings bring their own.
constexpr qsizetype Limite = 16 * 1024 * 1024;

Rota Texto(const QByteArray &corpo, int status = 200)
{
    return RotaCom("text/plain; charset=utf-8", corpo, status);
}

// Runs a request and returns the error's message, or an empty text.
template<typename F>
QString ErroDe(F pedido)
{
    // Only ErroPlataforma is caught. Another exception escapes and fails the test instead of
    // passing for an expected refusal. An error with an empty message would look like success
    // here, so tests that want a refusal compare or search the text.
    try {
        pedido();
    } catch (const ErroPlataforma &erro) {
        return erro.Mensagem();
    }
    return {};
}

using Fim = Rota::Fechamento;
using Pecas = QList<QByteArray>;

// Written to the destination before a download starts. A failed download must leave exactly these
// bytes there, which shows that the old file was neither truncated nor replaced.
const QByteArray Antigo = "o arquivo bom de antes";

// A gzip stream that unpacks to `tamanho` zero bytes, cut before its end.
// Flushed blocks of zeros repeat byte for byte, so it is made in a moment.
QByteArray BombaGzip(qint64 tamanho)
{
    // Input of one block. Its size is also the unit in which the unpacked total is counted further
    // down.
    const QByteArray zeros(1024 * 1024, '\0');
    z_stream z{};
    // Window bits of 15 plus 16 tell zlib to write a gzip wrapper instead of its own.
    deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // Packs 1 MiB of zeros and returns what came out. The full flush ends on a byte boundary and
    // drops the compressor's history, so a later block does not refer back to an earlier one and
    // may be repeated freely. 64 KiB of room is ample for a block of zeros; were it too small,
    // deflate would stop halfway and the copies would not join up.
    auto bloco = [&] {
        QByteArray saida(64 * 1024, Qt::Uninitialized);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        z.avail_in = uInt(zeros.size());
        z.next_out = reinterpret_cast<Bytef *>(saida.data());
        z.avail_out = uInt(saida.size());
        deflate(&z, Z_FULL_FLUSH);
        // avail_out is the room left unused, so the difference is the number of bytes written.
        saida.resize(saida.size() - qsizetype(z.avail_out));
        return saida;
    };
    // The first block also carries the gzip header, so it may appear just once. The second has no
    // header and is the one that gets repeated.
    QByteArray bomba = bloco();
    const QByteArray repetido = bloco();
    // Z_FINISH was never given, so the stream has neither a last block nor a gzip trailer.
    deflateEnd(&z);
    // The first block already stands for 1 MiB, hence the minus one: 4 GiB / 1 MiB = 4096, so 4095
    // copies follow it. A size that is not a whole number of MiB is rounded down.
    bomba += repetido.repeated(qsizetype(tamanho / zeros.size() - 1));
    return bomba;
}

// Moves a manual clock on quickly while a request runs: a time-out of
// seconds passes in milliseconds. Only for requests meant to time out: the
// faster the clock, the surer they do, whatever the machine's load.
class RelogioCorrendo final
{
public:
    // Each tick, 5 ms apart in real time, moves the clock by 2000 ms: a limit of 60 s is used up
    // after 30 ticks, about 150 ms. The timer fires only while an event loop runs in this thread,
    // so the clock advances while a request waits in one. The clock is held by reference and must
    // outlive this object; destroying the object stops the clock.
    explicit RelogioCorrendo(RelogioManual &relogio)
    {
        QObject::connect(&m_passos, &QTimer::timeout, [&relogio] { relogio.Avancar(2000); });
        m_passos.start(5);
    }

private:
    QTimer m_passos;
};

// Builds the head of a 200 answer. Each line in `linhas` must bring its own CRLF, because the one
// added here is the blank line that ends the head. Cabeca({}) therefore announces neither a length
// nor chunks, and such a body ends where the connection does.
QByteArray Cabeca(const QByteArray &linhas)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n" + linhas + "\r\n";
}

} // namespace

// Holds the tests that share one HTTPS server and the system's clock. Tests about time-outs make
// their own manual clock instead, and tests that need another certificate or a broken peer start
// their own server.
class TesteClienteHttp : public QObject
{
    Q_OBJECT

    HostHttps m_host;
    // Real time, for the tests in which no time-out is expected. The clients get it by reference
    // and live shorter than this object.
    const std::unique_ptr<Relogio> m_relogio = CriarRelogioDoSistema();

private slots:
    // Qt Test calls this before each test function and again before each data row, so the counts
    // and the first() and last() of Pedidos() refer to the current row alone.
    void init() { m_host.LimparPedidos(); }

    void enviaOAgenteEDevolveOStatusSemErro_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("200") << 200;
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
    }
    // A 404 or a 500 is an answer, not a failure: Get returns it with its body and throws nothing.
    // Callers have to look at the status themselves.
    void enviaOAgenteEDevolveOStatusSemErro()
    {
        QFETCH(int, status);
        m_host.Definir("/status", Texto("corpo " + QByteArray::number(status), status));
        ClienteHttp cliente(*m_relogio, HostHttps::ArquivoCa());
        const RespostaHttp resposta = cliente.Get(QUrl(m_host.Url(u"/status"_s)), Limite);
        QCOMPARE(resposta.status, status);
        QCOMPARE(resposta.corpo, "corpo " + QByteArray::number(status));
        // One request per Get: a 500 is not tried again.
        QCOMPARE(m_host.Pedidos().size(), 1);
        QCOMPARE(m_host.Pedidos().first().Cabecalho("user-agent"), QByteArray("Embarcadero URI Client/1.0"));
    }

    void segueCincoRedirecionamentosERecusaOSexto()
    {
        m_host.Definir("/fim", Texto("cheguei"));
        // Both chains end at the same route, so their length is the only difference between them.
        m_host.DefinirCadeia("/cinco", 5, "/fim");
        m_host.DefinirCadeia("/seis", 6, "/fim");
        ClienteHttp cliente(*m_relogio, HostHttps::ArquivoCa());
        const RespostaHttp resposta = cliente.Get(QUrl(m_host.Url(u"/cinco"_s)), Limite);
        QCOMPARE(resposta.status, 200);
        QCOMPARE(resposta.corpo, QByteArray("cheguei"));
        // `endereco` is the address that answered in the end, not the one asked for.
        QCOMPARE(resposta.endereco.path(), u"/fim"_s);
        // Drops the requests of the first chain, so that the count below belongs to the second
        // alone.
        m_host.LimparPedidos();
        QCOMPARE(ErroDe([&] { cliente.Get(QUrl(m_host.Url(u"/seis"_s)), Limite); }), u"Maximum number of redirections (5) exceeded"_s);
        QCOMPARE(m_host.Pedidos().size(), 6); // the sixth redirect is not followed
    }

    void redirecionamentoParaHttpERecusado()
    {
        Rota rota;
        rota.status = 302;
        // Nothing is expected to listen at this address. The test asks for a message that names
        // HTTPS, which tells a refusal of the scheme apart from a connection that was tried and
        // failed.
        rota.cabecalhos = {{"Location", "http://127.0.0.1:1/inseguro"}};
        m_host.Definir("/rebaixa", rota);
        ClienteHttp cliente(*m_relogio, HostHttps::ArquivoCa());
        QVERIFY(ErroDe([&] { cliente.Get(QUrl(m_host.Url(u"/rebaixa"_s)), Limite); }).contains(u"HTTPS"_s));
    }

    void cookiesValemSoParaOProprioCliente()
    {
        Rota define = Texto("ok");
        // Of the three cookies only this one may go to /exige: the next is bound to the path
        // /outro, and the last, with Max-Age=0, expires on arrival. They are appended so that
        // headers Texto may have set stay in place.
        define.cabecalhos.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("sessao=abc123; Path=/")));
        define.cabecalhos.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("outra=x; Path=/outro")));
        define.cabecalhos.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("velha=y; Path=/; Max-Age=0")));
        m_host.Definir("/define", define);
        Rota exige = Texto("com cookie");
        exige.exigirCookie = "sessao=abc123";
        m_host.Definir("/exige", exige);
        {
            // Both requests use the same client, because the cookies live in it and not in the
            // host or in the process.
            ClienteHttp cliente(*m_relogio, HostHttps::ArquivoCa());
            cliente.Get(QUrl(m_host.Url(u"/define"_s)), Limite);
            QCOMPARE(cliente.Get(QUrl(m_host.Url(u"/exige"_s)), Limite).status, 200);
            QCOMPARE(m_host.Pedidos().last().Cabecalho("cookie"), QByteArray("sessao=abc123")); // path and expiry kept
            QCOMPARE(m_host.Pedidos().last().Cabecalho("host"), u"127.0.0.1:%1"_s.arg(m_host.Porta()).toLatin1());
        }
        ClienteHttp novo(*m_relogio, HostHttps::ArquivoCa());
        // A second client starts without cookies, so the route that demands one answers 403.
        QCOMPARE(novo.Get(QUrl(m_host.Url(u"/exige"_s)), Limite).status, 403);
    }

    void muitosCookiesNaoIncham()
    {
        Rota muitos;
        // The cookies come on a redirect, so a single Get both stores them and sends them on, in
        // its request for /fim.
        muitos.status = 302;
        muitos.cabecalhos = {{"Location", "/fim"}};
        // Sent whole, these 2000 cookies would make a header of about 24,900 bytes, three times
        // what is allowed below.
        for (int i = 0; i < 2000; ++i)
            muitos.cabecalhos.append({"Set-Cookie", "c" + QByteArray::number(i) + "=valor; Path=/"});
        m_host.Definir("/muitos", muitos);
        m_host.Definir("/fim", Texto("ok"));
        ClienteHttp cliente(*m_relogio, HostHttps::ArquivoCa());
        QCOMPARE(cliente.Get(QUrl(m_host.Url(u"/muitos"_s)), Limite).corpo, QByteArray("ok"));
        const QByteArray enviado = m_host.Pedidos().last().Cabecalho("cookie");
        // Both bounds matter: dropping all the cookies would also keep the header short.
        QVERIFY(!enviado.isEmpty());
        QVERIFY2(enviado.size() <= 8190, qPrintable(QString::number(enviado.size())));
    }

    void enquadramentosECompressoes_data()
    {
        QTest::addColumn<QByteArray>("compressao");
        // Chunk size in bytes; -1 sends the body without chunks. `semTamanho` leaves out the
        // length, so that the close marks the end, and `interino` puts a 100 Continue before the
        // real answer.
        QTest::addColumn<qint64>("pedacos");
        QTest::addColumn<bool>("semTamanho");
        QTest::addColumn<bool>("interino");
        QTest::newRow("length") << QByteArray() << qint64(-1) << false << false;
        QTest::newRow("close-delimited") << QByteArray() << qint64(-1) << true << false;
        QTest::newRow("chunked") << QByteArray() << qint64(777) << false << false;
        QTest::newRow("gzip") << QByteArray("gzip") << qint64(-1) << false << false;
        QTest::newRow("gzip, chunked") << QByteArray("gzip") << qint64(100) << false << false;
        QTest::newRow("deflate (zlib)") << QByteArray("deflate") << qint64(-1) << false << false;
        // Raw deflate has no zlib header, though it travels under the same coding name, so the
        // client has to tell the two apart from the bytes.
        QTest::newRow("deflate (raw)") << QByteArray("deflate-bruto") << qint64(-1) << true << false;
        QTest::newRow("after 100 Continue") << QByteArray() << qint64(-1) << false << true;
    }
    void enquadramentosECompressoes()
    {
        QFETCH(QByteArray, compressao);
        QFETCH(qint64, pedacos);
        QFETCH(bool, semTamanho);
        QFETCH(bool, interino);
        // 80,000 bytes of repeated lines followed by 200,000 generated ones. At 280,000 bytes the
        // body arrives in many reads, so framing and decoding are tried across block borders.
        const QByteArray corpo = QByteArray("Bios-linha;1id\r\n").repeated(5000) + ConteudoGerado(0, 200000);
        Rota rota = Texto(corpo);
        rota.compressao = compressao;
        rota.pedacos = pedacos;
        rota.semTamanho = semTamanho;
        rota.interino = interino;
        m_host.Definir("/corpo", rota);
        ClienteHttp cliente(*m_relogio, HostHttps::ArquivoCa());
        const RespostaHttp resposta = cliente.Get(QUrl(m_host.Url(u"/corpo"_s)), Limite);
        QCOMPARE(resposta.status, 200);
        QCOMPARE(resposta.corpo, corpo);
        // The offer is the same in every row, also where the server answers uncompressed.
        QCOMPARE(m_host.Pedidos().first().Cabecalho("accept-encoding"), QByteArray("gzip, deflate"));
    }

    void pedacosCortadosSaoErro()
    {
        Rota rota = Texto(QByteArray(50000, 'z'));
        rota.pedacos = 1000;
        // The connection ends after 20,000 of the 50,000 bytes. No length was announced, so the
        // missing last chunk is what betrays the cut.
        rota.cortarEm = 20000;
        m_host.Definir("/cortado", rota);
        ClienteHttp cliente(*m_relogio, HostHttps::ArquivoCa());
        QCOMPARE(ErroDe([&] { cliente.Get(QUrl(m_host.Url(u"/cortado"_s)), Limite); }),
                 u"O servidor 127.0.0.1 encerrou a conexão antes do fim da resposta"_s);
    }

    void certificadoNaoConfiavelERecusado()
    {
        // Same address as m_host, but another port and a certificate that the test CA did not
        // sign.
        HostHttps falso(HostHttps::Certificado::AutoAssinado);
        falso.Definir("/x", Texto("nunca"));
        m_host.Definir("/x", Texto("sim"));
        // The store kept from the client's first connection trusts what it
        // trusted then, and nothing more, on every later one.
        ClienteHttp cliente(*m_relogio, HostHttps::ArquivoCa());
        // Two rounds, because the second meets the trust store kept from the first. Reusing it
        // must neither lose the good server nor let the bad one in.
        for (int vez = 0; vez < 2; ++vez) {
            QCOMPARE(cliente.Get(QUrl(m_host.Url(u"/x"_s)), Limite).corpo, QByteArray("sim"));
            const QString erro = ErroDe([&] { cliente.Get(QUrl(falso.Url(u"/x"_s)), Limite); });
            QVERIFY2(erro.startsWith(u"Falha na conexão segura"_s), qPrintable(erro));
        }
        // The refusal falls in the handshake, so not even the request line, with its path and
        // cookies, reached the other server.
        QVERIFY(falso.Pedidos().isEmpty());
        // Each reason in its own words, libcurl's detail after it.
        for (const auto &[certificado, motivo] :
             {std::pair{HostHttps::Certificado::AutoAssinado, u"o certificado do servidor não vem de uma autoridade confiável ("_s},
              std::pair{HostHttps::Certificado::Vencido,
                        u"o certificado do servidor está vencido ou ainda não vale; confira a data e a "
                        u"hora do computador ("_s},
              std::pair{HostHttps::Certificado::OutroNome, u"o certificado do servidor é de outro nome ("_s}}) {
            HostHttps recusado(certificado);
            const QString erro = ErroDe([&] { cliente.Get(QUrl(recusado.Url(u"/x"_s)), Limite); });
            // Only the beginning is compared, up to the opening bracket: what follows is the TLS
            // library's own wording, which may vary.
            QVERIFY2(erro.startsWith(u"Falha na conexão segura com 127.0.0.1: "_s + motivo), qPrintable(erro));
            QVERIFY(recusado.Pedidos().isEmpty());
        }
        // Without the test CA even the valid certificate is refused.
        ClienteHttp semCa(*m_relogio);
        // Just the presence of an error is checked, since this client's store depends on the
        // machine.
        QVERIFY(!ErroDe([&] { semCa.Get(QUrl(m_host.Url(u"/x"_s)), Limite); }).isEmpty());
    }

    // A server that speaks only TLS versions older than the client's answers
    // its hello with a protocol_version alert, as OpenSSL's does.
    void servidorSemVersaoDeTlsComumERecusado()
    {
        // The thread writes `porta` before it releases the semaphore, and this side reads it after
        // acquiring. That order is what makes the plain variable fit to share.
        QSemaphore pronto;
        quint16 porta = 0;
        // The peer needs its own thread, because Get holds this one until the request ends. Server
        // and socket are created inside it, since Qt sockets belong to the thread that makes them.
        std::unique_ptr<QThread> antigo(QThread::create([&] {
            QTcpServer servidor;
            const bool ouvindo = servidor.listen(QHostAddress::LocalHost, 0);
            porta = servidor.serverPort();
            // Released even when listening failed, or the test would wait here for ever. The port
            // is then 0 and the check after acquire() reports it.
            pronto.release();
            if (!ouvindo || !servidor.waitForNewConnection(EsperaGenerosaMs))
                return;
            std::unique_ptr<QTcpSocket> conexao(servidor.nextPendingConnection());
            // The client speaks first in TLS. Waiting for its hello makes the alert an answer to
            // it.
            if (conexao->waitForReadyRead(EsperaGenerosaMs)) {
                conexao->write(QByteArray::fromHex("15030100020246")); // alert, TLS 1.0 record: fatal, protocol_version
                conexao->waitForBytesWritten(EsperaGenerosaMs);
            }
            // With nothing left to send the socket may be closed already when this returns, and
            // waiting for a disconnection makes sense only while it is not.
            conexao->disconnectFromHost();
            if (conexao->state() != QAbstractSocket::UnconnectedState)
                conexao->waitForDisconnected(EsperaGenerosaMs);
        }));
        antigo->start();
        pronto.acquire();
        QVERIFY(porta != 0);
        ClienteHttp cliente(*m_relogio, HostHttps::ArquivoCa());
        const QString erro = ErroDe([&] { cliente.Get(QUrl(u"https://127.0.0.1:%1/x"_s.arg(porta)), Limite); });
        QVERIFY2(erro.startsWith(u"Falha na conexão segura com 127.0.0.1: o servidor não aceita nenhuma versão de TLS que este "
                                 u"programa use ("_s),
                 qPrintable(erro));
        // The thread must have ended before `antigo` is destroyed, since destroying a QThread that
        // still runs aborts the program.
        QVERIFY(antigo->wait(EsperaGenerosaMs));
    }

    void corpoCortadoEErroMasSemTamanhoVaiAteOFim()
    {
        Rota cortado = Texto(QByteArray(100000, 'x'));
        // Here a length is announced, so 30,000 bytes instead of 100,000 are known to be too few.
        // The other route announces none, and its orderly close is the end of the body.
        cortado.cortarEm = 30000;
        m_host.Definir("/cortado", cortado);
        Rota semTamanho = Texto(QByteArray(100000, 'y'));
        semTamanho.semTamanho = true;
        m_host.Definir("/sem-tamanho", semTamanho);
        ClienteHttp cliente(*m_relogio, HostHttps::ArquivoCa());
        QVERIFY(!ErroDe([&] { cliente.Get(QUrl(m_host.Url(u"/cortado"_s)), Limite); }).isEmpty());
        QCOMPARE(cliente.Get(QUrl(m_host.Url(u"/sem-tamanho"_s)), Limite).corpo, QByteArray(100000, 'y'));
    }

    // On the client's clock: a server that says nothing, before or after the
    // TLS handshake, times out.
    void tempoEsgotadoEErro()
    {
        Rota lenta = Texto("tarde");
        // Real milliseconds, on the server's side. The client's 60 s pass much sooner on the
        // manual clock, so the late answer never gets to decide the result.
        lenta.atrasoMs = 5000;
        m_host.Definir("/lenta", lenta);
        QTcpServer mudo; // the kernel completes the connection; nobody answers the handshake
        QVERIFY(mudo.listen(QHostAddress::LocalHost, 0));
        RelogioManual relogio;
        ClienteHttp cliente(relogio, HostHttps::ArquivoCa(), 60000);
        // The message tells the phase: the first server finishes the handshake and then keeps
        // quiet, the second never answers the handshake at all.
        const QList<std::pair<QString, QString>> casos{
            {m_host.Url(u"/lenta"_s), u"Tempo esgotado (60 s) aguardando o servidor 127.0.0.1"_s},
            {u"https://127.0.0.1:%1/x"_s.arg(mudo.serverPort()), u"Tempo esgotado (60 s) na conexão segura com o servidor 127.0.0.1"_s}};
        for (const auto &[url, mensagem] : casos) {
            // Made anew for each case and destroyed at the end of the round, so the clock stands
            // still between two requests.
            RelogioCorrendo correndo(relogio);
            QElapsedTimer real;
            real.start();
            QCOMPARE(ErroDe([&] { cliente.Get(QUrl(url), Limite); }), mensagem);
            // Real time, below the server's delay of 5 s: the error came from the client's limit
            // and not from waiting the answer out.
            QVERIFY2(real.elapsed() < 4000, qPrintable(QString::number(real.elapsed())));
        }
    }

    void conexaoRecusadaEErro()
    {
        quint16 porta;
        {
            // Takes a free port from the system and gives it back on leaving the block, which
            // leaves a port where nobody listens.
            HostHttps temporario;
            porta = temporario.Porta();
        }
        ClienteHttp cliente(*m_relogio, HostHttps::ArquivoCa());
        QVERIFY(ErroDe([&] { cliente.Get(QUrl(u"https://127.0.0.1:%1/x"_s.arg(porta)), Limite); }).startsWith(u"Conexão recusada"_s));
    }

    // Broken and hostile answers to a download: each either fails with the
    // program's message, leaving the old file and no temporary one, or gives
    // the right file.
    void respostasHostisAoDownload_data()
    {
        // The bytes as they go out, piece by piece, with `intervaloMs` of real time between pieces
        // and `fim` as the way the connection ends. An empty `erro` means success, and only then
        // is `arquivo` compared; in the other rows the old content must remain.
        QTest::addColumn<Pecas>("pecas");
        QTest::addColumn<Fim>("fim");
        QTest::addColumn<int>("intervaloMs");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<QByteArray>("arquivo");
        const QString invalida = u"Resposta inválida do servidor 127.0.0.1"_s;
        const QString antes = u"O servidor 127.0.0.1 encerrou a conexão antes do fim da resposta"_s;
        const QString tempo = u"Tempo esgotado (3 s) aguardando o servidor 127.0.0.1"_s;
        const QByteArray corpo = ConteudoGerado(0, 300000);

        // Without a length or chunks, only the TLS close_notify proves that the body is whole. A
        // bare FIN could be a cut at any point, so the next row, with the same bytes, is an error.
        QTest::newRow("no length, close_notify") << Pecas{Cabeca({}) + corpo} << Fim::CloseNotify << 0 << QString() << corpo;
        QTest::newRow("no length, bare FIN") << Pecas{Cabeca({}) + corpo} << Fim::SoFin << 0 << antes << QByteArray();
        QTest::newRow("no length, reset") << Pecas{Cabeca({}), corpo} << Fim::Reset << 20 << antes << QByteArray();
        QTest::newRow("length, short body") << Pecas{Cabeca("Content-Length: 300001\r\n") + corpo} << Fim::CloseNotify << 0 << antes
                                            << QByteArray();
        // Once the announced 300,000 bytes are there the body is complete, and the manner of
        // closing no longer counts.
        QTest::newRow("length, bare FIN after it")
            << Pecas{Cabeca("Content-Length: 300000\r\n") + corpo} << Fim::SoFin << 0 << QString() << corpo;
        // Two lengths that disagree leave the end of the body open to two readings, so the answer
        // is refused rather than one of them picked.
        QTest::newRow("lengths 5 and 10") << Pecas{Cabeca("Content-Length: 5\r\nContent-Length: 10\r\n") + "0123456789"} << Fim::CloseNotify
                                          << 0 << invalida << QByteArray();
        QTest::newRow("length list 5, 10") << Pecas{Cabeca("Content-Length: 5, 10\r\n") + "0123456789"} << Fim::CloseNotify << 0 << invalida
                                           << QByteArray();
        QTest::newRow("negative length") << Pecas{Cabeca("Content-Length: -1\r\n") + "abc"} << Fim::CloseNotify << 0 << invalida
                                         << QByteArray();
        QTest::newRow("non-numeric length") << Pecas{Cabeca("Content-Length: dez\r\n") + "abc"} << Fim::CloseNotify << 0 << invalida
                                            << QByteArray();
        QTest::newRow("HTTP/2 status line") << Pecas{"HTTP/2 200\r\nContent-Length: 3\r\n\r\nabc"} << Fim::CloseNotify << 0 << invalida
                                            << QByteArray();
        QTest::newRow("status +200") << Pecas{"HTTP/1.1 +200 OK\r\nContent-Length: 3\r\n\r\nabc"} << Fim::CloseNotify << 0 << invalida
                                     << QByteArray();
        QTest::newRow("header without colon") << Pecas{Cabeca("Content-Length: 3\r\nlixo\r\n") + "abc"} << Fim::CloseNotify << 0 << invalida
                                              << QByteArray();
        // A length is one plain decimal number, read alike by libcurl and by this program.
        QTest::newRow("length 0x5") << Pecas{Cabeca("Content-Length: 0x5\r\n") + "hello"} << Fim::CloseNotify << 0 << invalida
                                    << QByteArray();
        QTest::newRow("length +5") << Pecas{Cabeca("Content-Length: +5\r\n") + "hello"} << Fim::CloseNotify << 0 << invalida
                                   << QByteArray();
        QTest::newRow("length 5abc") << Pecas{Cabeca("Content-Length: 5abc\r\n") + "hello"} << Fim::CloseNotify << 0 << invalida
                                     << QByteArray();
        // This is 2 to the 63rd, one more than a qint64 can hold. It has to be refused, not
        // wrapped to a negative number or clipped.
        QTest::newRow("length past 63 bits") << Pecas{Cabeca("Content-Length: 9223372036854775808\r\n") + "hello"} << Fim::CloseNotify << 0
                                             << invalida << QByteArray();
        QTest::newRow("blank before the colon")
            << Pecas{Cabeca("Content-Length : 5\r\n") + "hello"} << Fim::CloseNotify << 0 << invalida << QByteArray();
        QTest::newRow("folded length") << Pecas{Cabeca("Content-Length:\r\n 5\r\n") + "hello"} << Fim::CloseNotify << 0 << invalida
                                       << QByteArray();
        // A list that repeats one value is no contradiction and counts as a single length of 5.
        QTest::newRow("length 5, 5") << Pecas{Cabeca("Content-Length: 5, 5\r\n") + "hello"} << Fim::CloseNotify << 0 << QString()
                                     << QByteArray("hello");
        // A length beside chunked framing binds the chunks too.
        const QByteArray cincoEmPedacos = "2\r\nhe\r\n3\r\nllo\r\n0\r\n\r\n";
        // The chunks carry 2 + 3 = 5 bytes, more than the 3 announced. The next rows announce 9,
        // which is not reached, and 5, which fits.
        QTest::newRow("chunks past their length") << Pecas{Cabeca("Transfer-Encoding: chunked\r\nContent-Length: 3\r\n") + cincoEmPedacos}
                                                  << Fim::CloseNotify << 0 << invalida << QByteArray();
        QTest::newRow("chunks short of their length")
            << Pecas{Cabeca("Transfer-Encoding: chunked\r\nContent-Length: 9\r\n") + cincoEmPedacos} << Fim::CloseNotify << 0 << invalida
            << QByteArray();
        QTest::newRow("chunks of their length") << Pecas{Cabeca("Transfer-Encoding: chunked\r\nContent-Length: 5\r\n") + cincoEmPedacos}
                                                << Fim::CloseNotify << 0 << QString() << QByteArray("hello");
        // The orderly close of one connection says nothing of the next one's.
        const QByteArray redireciona = "HTTP/1.1 302 Found\r\nContent-Length: 0\r\nLocation: ";
        // The redirect is closed in order, the answer it leads to is not. If the first close were
        // remembered, the cut body would pass for a whole one.
        QTest::newRow("close_notify, then a redirect's body cut by a bare FIN")
            << Pecas{redireciona + "/fim-sem-tamanho\r\n\r\n"} << Fim::CloseNotify << 0 << antes << QByteArray();
        QTest::newRow("close_notify, then a redirect's body with close_notify")
            << Pecas{redireciona + "/fim-com-close-notify\r\n\r\n"} << Fim::CloseNotify << 0 << QString() << corpo;
        // A 1xx status announces another answer. Here none follows, so there is nothing to save.
        QTest::newRow("a final 101") << Pecas{"HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n"} << Fim::CloseNotify << 0
                                     << u"O servidor 127.0.0.1 enviou só uma resposta provisória (código 101), sem a resposta final"_s
                                     << QByteArray();
        QTest::newRow("a header line of 200 KB")
            << Pecas{Cabeca("X-Longa: " + QByteArray(200000, 'a') + "\r\n") + "ok"} << Fim::CloseNotify << 0
            << u"O servidor 127.0.0.1 enviou uma linha de cabeçalho longa demais"_s << QByteArray();
        const QByteArray pedacos = Cabeca("Transfer-Encoding: chunked\r\n");
        // The chunk extension (;x=1) and the trailer line are framing and must not reach the file:
        // 5 + 6 bytes give "hello world".
        QTest::newRow("chunked, trailers") << Pecas{pedacos + "5\r\nhello\r\n6;x=1\r\n world\r\n0\r\nX-Fim: sim\r\n\r\n"}
                                           << Fim::CloseNotify << 0 << QString() << QByteArray("hello world");
        QTest::newRow("chunk size 0x5") << Pecas{pedacos + "0x5\r\nhello\r\n0\r\n\r\n"} << Fim::CloseNotify << 0 << invalida
                                        << QByteArray();
        QTest::newRow("chunk size +5") << Pecas{pedacos + "+5\r\nhello\r\n0\r\n\r\n"} << Fim::CloseNotify << 0 << invalida << QByteArray();
        QTest::newRow("garbage after chunk data")
            << Pecas{pedacos + "5\r\nhelloXY\r\n0\r\n\r\n"} << Fim::CloseNotify << 0 << invalida << QByteArray();
        // All the data of the chunk is there, but the closing chunk of size zero is not.
        QTest::newRow("chunks cut, bare FIN") << Pecas{pedacos + "5\r\nhello\r\n"} << Fim::SoFin << 0 << antes << QByteArray();
        // The chunk size is written in hexadecimal, hence the 16. As a transfer coding, gzip
        // belongs to the transport and is undone on arrival, so the file holds the plain body.
        QTest::newRow("gzip, chunked transfer")
            << Pecas{Cabeca("Transfer-Encoding: gzip, chunked\r\n") + QByteArray::number(Compactado(corpo, "gzip").size(), 16) + "\r\n"
                     + Compactado(corpo, "gzip") + "\r\n0\r\n\r\n"}
            << Fim::CloseNotify << 0 << QString() << corpo;
        // 25 bytes 40,000 times, 1 MB of interim answers. They must end in an error, even though a
        // valid final answer comes after them.
        QTest::newRow("interim answers burst") << Pecas{QByteArray("HTTP/1.1 100 Continue\r\n\r\n").repeated(40000)
                                                        + Cabeca("Content-Length: 2\r\n") + "ok"}
                                               << Fim::CloseNotify << 0 << invalida << QByteArray();
        // 400,000 bytes of trailer lines without the blank line that would end them. The body
        // itself was complete before they began.
        QTest::newRow("endless trailers") << Pecas{pedacos + "2\r\nok\r\n0\r\n" + QByteArray("X-Mais: 1234567890\r\n").repeated(20000)}
                                          << Fim::CloseNotify << 0 << invalida << QByteArray();
        QByteArray cookies;
        // Together about 349,000 bytes of header. The redirect points back to its own route, so if
        // these headers were accepted the request would end with the message about too many
        // redirections, not with the expected one.
        for (int i = 0; i < 12000; ++i)
            cookies += "Set-Cookie: c" + QByteArray::number(i) + "=v; Path=/\r\n";
        QTest::newRow("12000 cookies on a redirect")
            << Pecas{"HTTP/1.1 302 Found\r\nLocation: /bruto\r\n" + cookies + "Content-Length: 0\r\n\r\n"} << Fim::CloseNotify << 0
            << invalida << QByteArray();
        // Trickles that the silence alone never ends: the limit is 3 s here,
        // and about 3 s of the client's clock pass between two pieces.
        Pecas interinos(8, "HTTP/1.1 100 Continue\r\n\r\n");
        // No final answer follows the eight interim ones. They are traffic all the same, so a
        // limit that restarted at every byte would not end this.
        QTest::newRow("an interim answer every 3 s") << interinos << Fim::CloseNotify << 30 << tempo << QByteArray();
        Pecas gotas{Cabeca("Content-Length: 8\r\n")};
        for (char c : QByteArray("12345678"))
            gotas.append(QByteArray(1, c));
        QTest::newRow("a body byte every 3 s") << gotas << Fim::CloseNotify << 30 << tempo << QByteArray();
        // The body and its closing chunk go out at once. After them come only trailer lines, one
        // at a time, and never the blank line that would end the answer.
        Pecas trailers{pedacos + "2\r\nok\r\n0\r\n"};
        for (int i = 0; i < 8; ++i)
            trailers.append("X-Gota: " + QByteArray::number(i) + "\r\n");
        QTest::newRow("a trailer line every 3 s") << trailers << Fim::CloseNotify << 30 << tempo << QByteArray();
        // Silence of 1.5 times the limit, wherever it falls within the body.
        QTest::newRow("silence in the middle of the body")
            << Pecas{Cabeca("Content-Length: 300000\r\n") + corpo.first(150000), corpo.sliced(150000)} << Fim::CloseNotify << 45 << tempo
            << QByteArray();
    }
    void respostasHostisAoDownload()
    {
        QFETCH(Pecas, pecas);
        QFETCH(Fim, fim);
        QFETCH(int, intervaloMs);
        QFETCH(QString, erro);
        QFETCH(QByteArray, arquivo);
        // Every row uses the same path, so its route is defined anew each time. The two routes
        // after it serve the rows that begin with a redirect.
        m_host.Definir("/bruto", RotaBruta(pecas, fim, intervaloMs));
        const QByteArray corpo = ConteudoGerado(0, 300000);
        m_host.Definir("/fim-sem-tamanho", RotaBruta({Cabeca({}) + corpo}, Fim::SoFin));
        m_host.Definir("/fim-com-close-notify", RotaBruta({Cabeca({}) + corpo}, Fim::CloseNotify));
        QTemporaryDir pasta;
        const QString destino = pasta.filePath(u"arquivo.bin"_s);
        Gravar(destino, Antigo);
        // The clock runs only for the rows meant to time out; for the rest it
        // stands, so no load on the machine can make them time out.
        RelogioManual relogio;
        std::optional<RelogioCorrendo> correndo;
        if (erro.startsWith(u"Tempo esgotado"_s))
            correndo.emplace(relogio);
        ClienteHttp cliente(relogio, HostHttps::ArquivoCa(), 3000);
        qint64 maiorExcesso = 0;
        QList<int> posicoes;
        // The idle size is taken after the fixtures are built, so that they do not count as memory
        // used by the download. The call after it throws away the peak reached so far.
        const std::optional<qint64> parado = MemoriaResidenteMiB();
        PicoDesdeAUltimaVezMiB();
        const QString obtido = ErroDe([&] {
            const ResultadoDoDownload r = BaixarArquivo(
                cliente, QUrl(m_host.Url(u"/bruto"_s)), destino,
                [&](qint64 esperado, qint64 lidos) {
                    // Without a known total there is nothing to exceed, so those calls are left
                    // out of the sum.
                    if (esperado > 0)
                        maiorExcesso = std::max(maiorExcesso, lidos - esperado);
                    posicoes.append(PosicaoDoProgresso(esperado, lidos));
                },
                [](int) {}, relogio);
            // QCOMPARE returns from this lambda alone: a mismatch is recorded as a failure, and
            // the checks below still run. In the rows that expect an error BaixarArquivo throws
            // before this point.
            QCOMPARE(r.tipo, ResultadoDoDownload::Tipo::Concluido);
        });
        QCOMPARE(obtido, erro);
        QCOMPARE(Ler(destino), erro.isEmpty() ? arquivo : Antigo);
        // Besides the file, at most what arrived of a download that did not end, kept to be continued.
        QStringList deixados = QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // Forgiven only when both companions are there, three files in all. A partial file without
        // its record, or some other leftover, stays in the list and fails the comparison.
        if (!erro.isEmpty() && deixados.size() == 3)
            deixados.removeAll(u"arquivo.bin.parcial"_s), deixados.removeAll(u"arquivo.bin.parcial.registro"_s);
        QCOMPARE(deixados, QStringList{u"arquivo.bin"_s});
        QCOMPARE(maiorExcesso, 0); // the bar never passes 100 %
        for (int posicao : std::as_const(posicoes))
            QVERIFY2(posicao >= 0 && posicao <= 100, qPrintable(QString::number(posicao)));
        // A download is never held in memory.
        const std::optional<qint64> pico = PicoDesdeAUltimaVezMiB();
        // The figures are missing on systems that do not tell a process's memory, and the check is
        // then left out.
        if (parado && pico)
            QVERIFY2(*pico - *parado <= 64, qPrintable(u"%1 MiB over %2"_s.arg(*pico - *parado).arg(*parado)));
    }

    // Bodies held in memory: decoded here, and bounded by their ceiling.
    void respostasHostisEmMemoria_data()
    {
        QTest::addColumn<QByteArray>("codificacao");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<qint64>("limite");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<QByteArray>("esperado");
        const QByteArray texto = QByteArray("Bios-linha;1id\r\n").repeated(20000);
        const QByteArray gzip = Compactado(texto, "gzip");
        // The length sent is that of the bytes actually sent, so the framing finds nothing
        // missing. Only the decoder can notice that the stream stops early.
        QTest::newRow("gzip cut, length to match") << QByteArray("gzip") << gzip.left(gzip.size() / 2) << qint64(Limite)
                                                   << u"A resposta compactada do servidor 127.0.0.1 está incompleta"_s << QByteArray();
        // All the text could already be unpacked, since just the last byte of the gzip trailer is
        // missing. It is an error even so.
        QTest::newRow("gzip, one byte short") << QByteArray("gzip") << gzip.chopped(1) << qint64(Limite)
                                              << u"A resposta compactada do servidor 127.0.0.1 está incompleta"_s << QByteArray();
        // Codings are listed in the order applied, so they are undone from the last to the first.
        QTest::newRow("gzip stacked twice") << QByteArray("gzip, gzip") << Compactado(gzip, "gzip") << qint64(Limite) << QString() << texto;
        QTest::newRow("deflate, raw") << QByteArray("deflate") << Compactado(texto, "deflate-bruto") << qint64(Limite) << QString()
                                      << texto;
        QTest::newRow("unknown coding") << QByteArray("br") << texto << qint64(Limite)
                                        << u"O servidor 127.0.0.1 enviou a resposta numa codificação desconhecida (br)"_s << QByteArray();
        QTest::newRow("corrupt gzip") << QByteArray("gzip") << gzip.left(20) + QByteArray(100, 'x') << qint64(Limite)
                                      << u"A resposta compactada do servidor 127.0.0.1 está corrompida"_s << QByteArray();
        // One byte over the ceiling, against exactly the ceiling in the next row: the limit itself
        // is still allowed.
        QTest::newRow("plain, over the version's ceiling")
            << QByteArray() << QByteArray(LimiteDaVersao + 1, '{') << qint64(LimiteDaVersao)
            << u"A resposta do servidor 127.0.0.1 passou do limite de 64 KiB; nada foi aproveitado"_s << QByteArray();
        QTest::newRow("plain, at the ceiling") << QByteArray() << QByteArray(LimiteDaVersao, '{') << qint64(LimiteDaVersao) << QString()
                                               << QByteArray(LimiteDaVersao, '{');
        // The ceiling has to apply to the unpacked size while unpacking goes on: what travels is a
        // small fraction of the 256 MiB allowed, so the announced length gives no warning.
        QTest::newRow("gzip bomb, 4 GiB unpacked")
            << QByteArray("gzip") << BombaGzip(qint64(4) * 1024 * 1024 * 1024) << qint64(LimiteDaListaDeArquivos)
            << u"A resposta do servidor 127.0.0.1 passou do limite de 256 MiB; nada foi aproveitado"_s << QByteArray();
    }
    void respostasHostisEmMemoria()
    {
        QFETCH(QByteArray, codificacao);
        QFETCH(QByteArray, corpo);
        QFETCH(qint64, limite);
        QFETCH(QString, erro);
        QFETCH(QByteArray, esperado);
        QByteArray cabeca = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " + QByteArray::number(corpo.size()) + "\r\n";
        if (!codificacao.isEmpty())
            cabeca += "Content-Encoding: " + codificacao + "\r\n";
        m_host.Definir("/bruto", RotaBruta({cabeca + "\r\n" + corpo}));
        ClienteHttp cliente(*m_relogio, HostHttps::ArquivoCa());
        const std::optional<qint64> parado = MemoriaResidenteMiB();
        PicoDesdeAUltimaVezMiB();
        RespostaHttp resposta;
        // When Get throws, the assignment does not happen and `resposta` keeps its empty body,
        // which is what the error rows expect. No partial body gets out.
        QCOMPARE(ErroDe([&] { resposta = cliente.Get(QUrl(m_host.Url(u"/bruto"_s)), qsizetype(limite)); }), erro);
        QCOMPARE(resposta.corpo, esperado);
        const std::optional<qint64> pico = PicoDesdeAUltimaVezMiB();
        // Bounded by the ceiling (the test's own copy of the body comes on top).
        const qint64 teto = qint64(limite / (1024 * 1024)) + 64 + (corpo.size() + esperado.size()) / (1024 * 1024);
        // For a row with the 16 MiB ceiling and bodies under 1 MiB the bound is 16 + 64 + 0 = 80
        // MiB; the 64 KiB ceiling rounds down to 0 and leaves 64.
        if (parado && pico)
            QVERIFY2(*pico - *parado <= teto, qPrintable(u"%1 MiB over %2"_s.arg(*pico - *parado).arg(*parado)));
        QCOMPARE(m_host.Pedidos().first().Cabecalho("accept-encoding"), QByteArray("gzip, deflate"));
    }

    // A list file of 500 MB, over its ceiling: refused on its announced
    // length before it is read, or, without one, at the ceiling; the whole
    // process stays within the ceiling and 64 MiB of its idle size.
    void listaGrandeDemaisLimitaAMemoria_data()
    {
        QTest::addColumn<bool>("anunciada");
        QTest::newRow("length announced") << true;
        QTest::newRow("chunked, no length") << false;
    }
    void listaGrandeDemaisLimitaAMemoria()
    {
        QFETCH(bool, anunciada);
        if (!MemoriaResidenteMiB())
            QSKIP("this system does not tell a process's memory");
        Rota lista;
        lista.cabecalhos = {{"Content-Type", "text/plain; charset=utf-8"}};
        // 500,000,000 bytes, about 477 MiB, well past the 256 MiB allowed. The server generates
        // them, so the test need not hold the file itself.
        lista.tamanhoGerado = 500 * 1000 * 1000;
        // -1 sends the body with its length. Chunks of 256 KiB hide the total, and the client
        // learns that it is too much only by counting.
        lista.pedacos = anunciada ? -1 : 256 * 1024;
        m_host.Definir("/lista", lista);
        ClienteHttp cliente(*m_relogio, HostHttps::ArquivoCa());
        const qint64 parado = *MemoriaResidenteMiB();
        PicoDesdeAUltimaVezMiB();
        QCOMPARE(ErroDe([&] { cliente.Get(QUrl(m_host.Url(u"/lista"_s)), LimiteDaListaDeArquivos); }),
                 u"A resposta do servidor 127.0.0.1 passou do limite de 256 MiB; nada foi aproveitado"_s);
        const qint64 pico = PicoDesdeAUltimaVezMiB().value_or(0);
        QVERIFY2(pico - parado <= 256 + 64, qPrintable(u"%1 MiB over %2"_s.arg(pico - parado).arg(parado)));
        if (anunciada)
            QVERIFY2(pico - parado <= 64, qPrintable(u"%1 MiB over %2"_s.arg(pico - parado).arg(parado))); // nothing was read
    }

    // zlib-wrapped and raw deflate differ in their first two bytes, which
    // may come in blocks of their own.
    void deflateCujoPrimeiroByteChegaSozinho()
    {
        const QByteArray texto = QByteArray("Bios-linha;1id\r\n").repeated(2000);
        const QByteArray bruto = Compactado(texto, "deflate-bruto");
        const QByteArray cabeca = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: deflate\r\nContent-Length: "
            + QByteArray::number(bruto.size()) + "\r\n\r\n";
        // The first byte goes out alone and the rest 100 ms later. One byte is not enough to tell
        // raw from wrapped, so the client has to keep it until the second one comes.
        m_host.Definir("/gota", RotaBruta({cabeca + bruto.first(1), bruto.sliced(1)}, Fim::CloseNotify, 100));
        ClienteHttp cliente(*m_relogio, HostHttps::ArquivoCa());
        QCOMPARE(cliente.Get(QUrl(m_host.Url(u"/gota"_s)), Limite).corpo, texto);
    }

    // A body that stops inside a UTF-16 or UTF-32 code unit is an error, not
    // a replacement character.
    void unidadeCortadaNaoDecodifica_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QByteArray>("tipo");
        QTest::addColumn<bool>("decodifica");
        // The lengths are given by hand because the text contains zero bytes, at which a plain C
        // string would end.
        QTest::newRow("UTF-16LE, whole") << QByteArray("a\0b\0", 4) << QByteArray("text/plain; charset=utf-16le") << true;
        QTest::newRow("UTF-16LE, odd") << QByteArray("a\0b", 3) << QByteArray("text/plain; charset=utf-16le") << false;
        // The literal is split after the byte-order mark because the `a` would otherwise be read
        // as one more hexadecimal digit of \xfe. Two bytes of mark and three of text make five, so
        // the second unit is cut in half.
        QTest::newRow("UTF-16 with BOM, odd") << QByteArray("\xff\xfe"
                                                            "a\0b",
                                                            5)
                                              << QByteArray("text/plain; charset=UTF-16") << false;
        // One whole unit of four bytes, then two bytes of the next.
        QTest::newRow("UTF-32BE, short") << QByteArray("\0\0\0a\0\0", 6) << QByteArray("text/plain; charset=utf-32be") << false;
    }
    void unidadeCortadaNaoDecodifica()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(QByteArray, tipo);
        QFETCH(bool, decodifica);
        // The text is compared only when decoding succeeds. If a cut body were decoded after all,
        // `erro` would be empty and the check below would fail too.
        const QString erro = ErroDe([&] { QCOMPARE(CorpoComoTexto(corpo, tipo), u"ab"_s); });
        QCOMPARE(erro.isEmpty(), decodifica);
    }

    // A modal box opened inside the transfer (the summary, About, a second
    // press of the button) holds the receiver longer than the limit, while
    // the server pauses too: only the time outside the box counts. The same
    // time outside a receiver ends the request.
    void caixaModalNoMeioNaoEsgotaOTempo_data()
    {
        QTest::addColumn<bool>("naCaixa");
        QTest::newRow("inside the box") << true;
        QTest::newRow("outside") << false;
    }
    void caixaModalNoMeioNaoEsgotaOTempo()
    {
        QFETCH(bool, naCaixa);
        // The rest of the body comes 600 ms of real time after the first byte, which leaves room
        // for the box to open and close in between.
        m_host.Definir("/gotas", RotaBruta({Cabeca("Content-Length: 8\r\n") + "1", "2345678"}, Fim::CloseNotify, 600));
        RelogioManual relogio;
        ClienteHttp cliente(relogio, HostHttps::ArquivoCa(), 2000);
        QByteArray recebido;
        bool abriu = false;
        ReceptorDoCorpo receptor;
        receptor.aoComecar = [](const RespostaHttp &) {};
        receptor.aoReceber = [&](QByteArrayView bloco) {
            recebido.append(bloco);
            // exchange returns the old value, false just once, so only the first block opens the
            // box and the later ones are merely collected.
            if (std::exchange(abriu, true))
                return;
            QEventLoop caixa; // as QMessageBox::exec() runs one
            // 200 ms of real time, within the server's pause. In the first row the clock then
            // jumps by 5000 ms, beyond the limit of 2000, while aoReceber has not yet returned.
            QTimer::singleShot(200, &caixa, [&] {
                if (naCaixa)
                    relogio.Avancar(5000);
                caixa.quit();
            });
            // Returns well before the rest of the body is sent. The clock's next step is queued,
            // not made here, so that it falls after the receiver has returned: 100 ms in the first
            // row, within the limit, and 5000 in the second, over it.
            caixa.exec();
            // After the box, before the rest of the body: the first look of the check.
            QTimer::singleShot(0, [&] { relogio.Avancar(naCaixa ? 100 : 5000); });
        };
        receptor.aoProgredir = [](qint64, qint64) {};
        QCOMPARE(ErroDe([&] { cliente.Get(QUrl(m_host.Url(u"/gotas"_s)), receptor); }),
                 naCaixa ? QString() : u"Tempo esgotado (2 s) aguardando o servidor 127.0.0.1"_s);
        // Without this the first row could pass although no box had ever been opened.
        QVERIFY(abriu);
        QCOMPARE(recebido, naCaixa ? QByteArray("12345678") : QByteArray("1"));
    }

    // The system's proxy (https_proxy on Linux) carries the request through CONNECT.
    // A proxy reached over TLS (https_proxy=https://…) carries it too: never a silent direct connection.
    void passaPeloProxyDoSistema_data()
    {
        QTest::addColumn<ProxyConnect::Modo>("modo");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("erro");
        QTest::newRow("tunnel") << ProxyConnect::Modo::Tunel << false << QString();
        QTest::newRow("refused") << ProxyConnect::Modo::Recusa << false
                                 << u"O proxy 127.0.0.1 recusou a conexão com 127.0.0.1 (resposta 403)"_s;
        QTest::newRow("tunnel cut") << ProxyConnect::Modo::Corta << false
                                    << u"O proxy 127.0.0.1 encerrou a conexão com 127.0.0.1 antes de ela se completar ("_s;
        QTest::newRow("tunnel, proxy over TLS") << ProxyConnect::Modo::Tunel << true << QString();
        QTest::newRow("refused, proxy over TLS")
            << ProxyConnect::Modo::Recusa << true << u"O proxy 127.0.0.1 recusou a conexão com 127.0.0.1 (resposta 403)"_s;
    }
    void passaPeloProxyDoSistema()
    {
#ifdef _WIN32
        QSKIP("the Windows system proxy comes from Internet Settings, not from https_proxy");
#endif
        QFETCH(ProxyConnect::Modo, modo);
        QFETCH(bool, tls);
        QFETCH(QString, erro);
        ProxyConnect proxy(modo, tls);
        // qgetenv gives a null array for a variable that is not set and an empty one for a
        // variable set to nothing. The restore needs that difference to choose between unsetting
        // and writing back.
        const QByteArray antes = qgetenv("https_proxy");
        const QByteArray semProxy = qgetenv("no_proxy");
        qputenv("https_proxy", proxy.Url().toUtf8());
        qunsetenv("no_proxy");
        // The environment belongs to the whole process. A guard restores it also when a failed
        // check leaves the function early, so later tests do not inherit this proxy.
        const auto restaurar = qScopeGuard([&] {
            antes.isNull() ? qunsetenv("https_proxy") : qputenv("https_proxy", antes);
            semProxy.isNull() ? qunsetenv("no_proxy") : qputenv("no_proxy", semProxy);
        });
        m_host.Definir("/pelo-proxy", Texto("veio pelo túnel"));
        ClienteHttp cliente(*m_relogio, HostHttps::ArquivoCa());
        RespostaHttp resposta;
        const QString obtido = ErroDe([&] { resposta = cliente.Get(QUrl(m_host.Url(u"/pelo-proxy"_s)), Limite); });
        // value(0) gives an empty array when the proxy saw no request, so a direct connection
        // shows up as a failed comparison and not as an access past the end of the list.
        QCOMPARE(proxy.Pedidos().value(0), "CONNECT 127.0.0.1:" + QByteArray::number(m_host.Porta()) + " HTTP/1.1");
        if (!erro.isEmpty()) {
            QVERIFY2(obtido.startsWith(erro), qPrintable(obtido));
            // A refused or cut tunnel must not be made good by a direct connection to the host.
            QVERIFY(m_host.Pedidos().isEmpty());
        } else {
            QCOMPARE(obtido, QString());
            QCOMPARE(resposta.corpo, "veio pelo túnel");
            QCOMPARE(m_host.Pedidos().size(), 1);
        }
    }

    void proxyAusenteEErro()
    {
#ifdef _WIN32
        QSKIP("the Windows system proxy comes from Internet Settings, not from https_proxy");
#endif
        quint16 porta;
        {
            // As with the refused connection, the port of a proxy that has just gone away is one
            // where nobody listens.
            ProxyConnect temporario;
            porta = temporario.Porta();
        }
        const QByteArray antes = qgetenv("https_proxy");
        const QByteArray semProxy = qgetenv("no_proxy");
        qputenv("https_proxy", u"http://127.0.0.1:%1"_s.arg(porta).toUtf8());
        qunsetenv("no_proxy"); // the test's own proxy, whatever the machine's settings
        const auto restaurar = qScopeGuard([&] {
            antes.isNull() ? qunsetenv("https_proxy") : qputenv("https_proxy", antes);
            semProxy.isNull() ? qunsetenv("no_proxy") : qputenv("no_proxy", semProxy);
        });
        ClienteHttp cliente(*m_relogio, HostHttps::ArquivoCa());
        // The message names the proxy as the side that refused. Without that the user would look
        // for the trouble at the server, which was never reached.
        QCOMPARE(ErroDe([&] { cliente.Get(QUrl(m_host.Url(u"/x"_s)), Limite); }), u"Conexão recusada pelo proxy 127.0.0.1"_s);
    }

    void receptorRecebeOCorpoEmBlocosComProgresso()
    {
        Rota grande;
        grande.tamanhoGerado = 3 * 1024 * 1024;
        m_host.Definir("/grande", grande);
        m_host.Definir("/ausente", Texto("nada aqui", 404));
        ClienteHttp cliente(*m_relogio, HostHttps::ArquivoCa());
        QByteArray recebido;
        QList<QPair<qint64, qint64>> progresso;
        int comecos = 0;
        ReceptorDoCorpo receptor;
        receptor.aoComecar = [&](const RespostaHttp &) { ++comecos; };
        receptor.aoReceber = [&](QByteArrayView bloco) { recebido.append(bloco); };
        receptor.aoProgredir = [&](qint64 esperado, qint64 lidos) { progresso.append({esperado, lidos}); };
        const RespostaHttp resposta = cliente.Get(QUrl(m_host.Url(u"/grande"_s)), receptor);
        QCOMPARE(resposta.status, 200);
        // With a receiver the body goes to aoReceber and is not kept a second time in the answer.
        QVERIFY(resposta.corpo.isEmpty());
        QCOMPARE(comecos, 1);
        QCOMPARE(recebido, ConteudoGerado(0, 3 * 1024 * 1024));
        // More than two calls, so there was at least one between the opening and the closing
        // figure.
        QVERIFY(progresso.size() > 2);
        // Progress opens at zero with the total already known, and its last call reports the total
        // in full.
        QCOMPARE(progresso.first(), (QPair<qint64, qint64>(3 * 1024 * 1024, 0)));
        QCOMPARE(progresso.last(), (QPair<qint64, qint64>(3 * 1024 * 1024, 3 * 1024 * 1024)));

        // The same receiver serves the second request, so what the first one left has to be
        // cleared.
        progresso.clear();
        recebido.clear();
        QCOMPARE(cliente.Get(QUrl(m_host.Url(u"/ausente"_s)), receptor).status, 404);
        // The body of a 404 reaches aoReceber like that of a 200. A receiver that writes to a file
        // has to look at the status in aoComecar if it does not want an error page saved.
        QCOMPARE(recebido, QByteArray("nada aqui"));
        QVERIFY(progresso.isEmpty()); // no progress for answers of 300 and above
    }
};

// Gives the test a QCoreApplication without a GUI, so it needs no display yet still has the event
// loop that its timers depend on.
QTEST_GUILESS_MAIN(TesteClienteHttp)
#include "tst_clientehttp.moc"
