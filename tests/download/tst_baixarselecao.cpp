/*
 * Runs the download workflow end to end against local HTTPS hosts and compares what the user is
 * told, what lies on the disk and what the hosts were asked. Tests of the button go through
 * Baixar, which hands BaixarSelecao the catalogue, a configuration and recorded dialogs. Tests of
 * the transfer call BaixarArquivo with a manual clock, so that the waits between tries can be
 * compared. Tests that need a lowered limit, a user without rights or a kill start a helper
 * process. init resets the shared hosts, folder, dialogs and catalogue first; a test then sets its
 * routes before it downloads.
 */
#include "download/BaixarSelecao.h"
#include "download/Download.h"
#include "download/Parcial.h"
#include "download/Transferencia.h"
#include "platform/Servicos.h"
#include "platform/net/ClienteHttp.h"
#include "platform/net/FabricaDeClientes.h"
#include "tests/support/ArquivosDeTeste.h"
#include "tests/support/ConfiguracaoDeTeste.h"
#include "tests/support/DialogsGravados.h"
#include "tests/support/Esperas.h"
#include "tests/support/ListaDeEntradas.h"
#include "tests/support/PaginaDeCota.h"
#include "tests/support/RelogioManual.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

using namespace Qt::StringLiterals;

namespace {

// Stands for the file that was there before the download. Tests compare the destination with it
// byte for byte, to show that a failed or declined download left it alone.
const QByteArray Antigo = "conteúdo que o técnico já tinha\n";

// A finished file and what a download of it that did not end keeps beside it.
QStringList Parciais(const QString &nome)
{
    // In name order, because the tests compare this list with QDir::entryList, which sorts by name
    // by default.
    return {nome, nome + u".parcial"_s, nome + u".parcial.registro"_s};
}

// The default file name "f.bin" is unlike the names in the catalogue: a download that ends in
// A15.bin shows that the name comes from the selected key and not from Content-Disposition.
Rota Arquivo(const QByteArray &conteudo, const QByteArray &disposicao = "attachment; filename=\"f.bin\"")
{
    Rota rota;
    rota.cabecalhos = {{"Content-Type", "application/octet-stream"}, {"Content-Disposition", disposicao}};
    rota.corpo = conteudo;
    return rota;
}

Rota Html(const QByteArray &corpo, int status = 200)
{
    return RotaCom("text/html; charset=utf-8", corpo, status);
}

} // namespace

// The download workflow as the download button runs it, without the window:
// the bar is a number here, recorded when it changes, as the window's bar
// reports it.
class TesteBaixarSelecao : public QObject
{
    Q_OBJECT

    HostHttps m_host;
    HostHttps m_outro; // the file host's second download host
    // init replaces it for each row; the old QTemporaryDir is then destroyed and, by default,
    // deletes its folder with what the test left there.
    std::unique_ptr<QTemporaryDir> m_pasta;
    std::unique_ptr<DialogsGravados> m_dialogs;
    // A test that needs other entries replaces it before it calls Baixar, which works on a copy of
    // its own.
    ListaDeArquivos m_catalogo;
    RelogioManual m_relogio;                                                     // a resumed transfer's waits pass at once
    // The "time-out" row needs real time to pass: its answer is held back 6000 ms against a limit
    // of 3000 ms. The waits between tries use m_relogio instead, so they do not slow the tests
    // down.
    const std::unique_ptr<Relogio> m_relogioDoSistema = CriarRelogioDoSistema(); // the clients' time-outs
    // The last position reported, cut at 100. Baixar clears m_progresso but not this value, so a
    // second download in the same test records its first change against where the bar was left.
    int m_barra = 0;
    QList<int> m_progresso;

    QString Destino(const QString &nome = u"A15.bin"_s) const { return m_pasta->path() + u"/Bios/"_s + nome; }

    // As the window's handler runs it, inside the default error handling,
    // for the results row that shows `chave`: the entry with exactly that
    // key. A key that no entry has stands for a row no longer in the catalogue.
    void Baixar(const QString &chave = u"Bios-A15.bin"_s)
    {
        m_progresso.clear();
        // 3000 is the clients' time limit in milliseconds; the "time-out" row expects it back in
        // the message as "3 s".
        const Configuracao configuracao = ConfiguracaoDeTeste(m_host, m_pasta->path(), 3000);
        const FabricaDeClientes clientes(*m_relogioDoSistema, configuracao.arquivoCa, configuracao.tempoLimiteMs);
        const ListaDeArquivos catalogo(m_catalogo);
        // An exact search. When no key matches, entrada ends equal to catalogo.size(), one past
        // the last entry, and that is what the workflow receives for a row that is gone.
        qsizetype entrada = 0;
        while (entrada < catalogo.size() && catalogo.Chave(entrada) != chave)
            ++entrada;
        ExecutarTratado(*m_dialogs, [&] {
            BaixarSelecao({*m_dialogs, clientes, m_relogio}, catalogo, entrada, configuracao, [this](const ProgressoDoDownload &progresso) {
                // Positions above 100 count as 100 and only changes are kept. From a bar at 0, the
                // reports 0, 40, 40, 100, 120, 0 leave {40, 100, 0} in m_progresso.
                const int barra = std::min(progresso.posicao, 100);
                if (barra != m_barra)
                    m_progresso.append(barra);
                m_barra = barra;
            });
        });
    }

    void GravarAntigo()
    {
        QDir().mkpath(m_pasta->path() + u"/Bios"_s);
        Gravar(Destino(), Antigo);
    }

    // Hidden files are listed as well, so that a temporary whose name begins with a dot could not
    // be overlooked.
    QStringList ArquivosDaCategoria() const { return QDir(m_pasta->path() + u"/Bios"_s).entryList(QDir::Files | QDir::Hidden); }

private slots:
    // QTest calls init before each test function and, where there is data, before each of its
    // rows. The hosts live as long as the test object, so without this clearing the requests and
    // routes of one row would show up in the next.
    void init()
    {
        m_host.LimparPedidos();
        m_host.LimparRotas();
        m_outro.LimparPedidos();
        m_outro.LimparRotas();
        m_pasta = std::make_unique<QTemporaryDir>();
        m_dialogs = std::make_unique<DialogsGravados>();
        // The answer to questions that a test does not script: a test with an old file in place
        // gets past the overwrite question without more setup.
        m_dialogs->respostaPadrao = Resposta::Sim;
        // The second line has no ";" and so no identifier. It sits beside the usable entry in the
        // tests that keep this catalogue, which must not be disturbed by it.
        m_catalogo = ListaDeEntradas({u"Bios-A15.bin;1A15"_s, u"Bios-sem separador"_s});
        m_barra = 0;
    }

    void arquivoPequenoPorRedirecionamento_data()
    {
        QTest::addColumn<bool>("comTamanho");
        QTest::newRow("with Content-Length") << true;
        QTest::newRow("without Content-Length") << false;
    }
    void arquivoPequenoPorRedirecionamento()
    {
        QFETCH(bool, comTamanho);
        // The 17 bytes past 3 MiB make the size odd, so the file cannot end on a block boundary: a
        // last short piece has to be written too.
        const QByteArray conteudo = ConteudoGerado(7, 3 * 1024 * 1024 + 17);
        Rota arquivo = Arquivo(conteudo, "attachment; filename=\"A15.bin\"; filename*=UTF-8''A15.bin");
        arquivo.semTamanho = !comTamanho;
        m_outro.Definir("/download", arquivo);
        Rota redirecao;
        redirecao.status = 303;
        // The first host only redirects and the file is served by the second one, so a saved file
        // proves that the redirect was followed from one host to the other.
        redirecao.cabecalhos = {{"Location", m_outro.Url(u"/download?id=1A15&export=download"_s).toUtf8()}};
        m_host.Definir("/uc?export=download&id=1A15", redirecao);
        Baixar();
        QCOMPARE(m_dialogs->Textos(), QStringList{u"Download concluído!!!\r\n"_s + QDir::toNativeSeparators(Destino())});
        QCOMPARE(Ler(Destino()), conteudo);
        QCOMPARE(ArquivosDaCategoria(), QStringList{u"A15.bin"_s});
        // On success the bar fills and is then put back: the last change recorded is 0 and the one
        // before it is 100.
        QCOMPARE(m_progresso.last(), 0);
        QCOMPARE(m_progresso[m_progresso.size() - 2], 100);
        if (comTamanho) {
            // The bar moved while the file arrived.
            QVERIFY(std::any_of(m_progresso.cbegin(), m_progresso.cend(), [](int v) { return v > 0 && v < 100; }));
        } else {
            QCOMPARE(m_progresso, (QList<int>{100, 0})); // at 0 throughout, then full on success
        }
    }

    void arquivoGrandeAtrasDaConfirmacao_data()
    {
        QTest::addColumn<QByteArray>("pagina");
        QTest::addColumn<QByteArray>("metodo");
        // The exact request target that the confirmation must lead to. The file is served only
        // there, so a wrong order, a missing field or a wrongly decoded address ends without the
        // file.
        QTest::addColumn<QByteArray>("alvo");
        QTest::addColumn<QByteArray>("cookie");
        // The hidden inputs become the query in the order of the page: id, export, confirm, uuid.
        // The submit button has no name and adds nothing to it.
        QTest::newRow("2024 form") << QByteArray("<html><body><form id=\"download-form\" action=\"%OUTRO%/download\" method=\"get\">"
                                                 "<input type=\"submit\" id=\"uc-download-link\" value=\"Download anyway\"/>"
                                                 "<input type=\"hidden\" name=\"id\" value=\"1A15\">"
                                                 "<input type=\"hidden\" name=\"export\" value=\"download\">"
                                                 "<input type=\"hidden\" name=\"confirm\" value=\"t\">"
                                                 "<input type=\"hidden\" name=\"uuid\" value=\"ce320bab-e9f0\"></form></body></html>")
                                   << QByteArray("GET") << QByteArray("/download?id=1A15&export=download&confirm=t&uuid=ce320bab-e9f0")
                                   << QByteArray();
        // The whole query is already in the action, written with "&amp;" as HTML requires. It must
        // be decoded to "&" before the request, and the form's method makes that request a POST.
        QTest::newRow("2023 post form") << QByteArray("<form id=\"download-form\" action=\"%OUTRO%/uc?id=1A15&amp;export=download&amp;"
                                                      "confirm=t&amp;uuid=U1\" method=\"post\"><input type=\"submit\" "
                                                      "id=\"uc-download-link\" value=\"Download anyway\"/></form>")
                                        << QByteArray("POST") << QByteArray("/uc?id=1A15&export=download&confirm=t&uuid=U1")
                                        << QByteArray();
        // The link is relative, so it leads back to the host that served the page. That host sets
        // a cookie with the page, and the file is served only to a request that brings the cookie
        // back.
        QTest::newRow("older link and cookie") << QByteArray(
            "<a id=\"uc-download-link\" href=\"/uc?export=download&amp;confirm=Tk9&amp;id=1A15\">"
            "Download anyway</a>") << QByteArray("GET")
                                               << QByteArray("/uc?export=download&confirm=Tk9&id=1A15")
                                               << QByteArray("download_warning_13058876669334088843_1A15=Tk9");
    }
    void arquivoGrandeAtrasDaConfirmacao()
    {
        QFETCH(QByteArray, pagina);
        QFETCH(QByteArray, metodo);
        QFETCH(QByteArray, alvo);
        QFETCH(QByteArray, cookie);
        // The two forms name the second host through %OUTRO%; the older link is relative and stays
        // on the first. The file's route, and the requests counted below, must be those of the
        // host that the confirmation reaches.
        const bool mesmoHost = !cookie.isEmpty();
        HostHttps &destino = mesmoHost ? m_host : m_outro;
        Rota confirmacao = Html(pagina.replace("%OUTRO%", m_outro.Url({}).toUtf8()));
        if (!cookie.isEmpty())
            confirmacao.cabecalhos.append(qMakePair(QByteArray("Set-Cookie"), cookie + "; Path=/"));
        m_host.Definir("/uc?export=download&id=1A15", confirmacao);
        Rota arquivo = Arquivo({});
        // The host makes up this many bytes itself instead of holding a body; they are the same
        // bytes that ConteudoGerado(0, size) gives, which is how the saved file is checked.
        arquivo.tamanhoGerado = 24 * 1024 * 1024;
        arquivo.exigirCookie = cookie;
        destino.Definir(alvo, arquivo);
        Baixar();
        QCOMPARE(m_dialogs->Textos(), QStringList{u"Download concluído!!!\r\n"_s + QDir::toNativeSeparators(Destino())});
        QCOMPARE(Ler(Destino()), ConteudoGerado(0, 24 * 1024 * 1024));
        // Only requests for the confirmed address are counted, since the older link shares its
        // host with the first page. There must be exactly one: the page is confirmed once and the
        // file is not fetched twice.
        QList<Pedido> confirmacoes;
        for (const Pedido &p : destino.Pedidos()) {
            if (p.alvo == alvo)
                confirmacoes.append(p);
        }
        QCOMPARE(confirmacoes.size(), 1);
        QCOMPARE(confirmacoes[0].metodo, metodo);
        if (!cookie.isEmpty())
            QCOMPARE(confirmacoes[0].Cabecalho("cookie"), cookie);
    }

    void falhasNaoTocamNoArquivoExistente_data()
    {
        // Selects the route that the test builds. The expected message depends on the status too:
        // the same quota page is told as a refusal after a 200 and as an HTTP error after a 403.
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem"); // information message, or the start of the error box
        QTest::addColumn<bool>("caixaDeErro");
        QTest::newRow("quota page, 200") << u"cota200"_s
                                         << u"\u26A0 O servidor de arquivos recusou o download agora; nada foi salvo.\r\nMotivo: "_s
                + Cota() << false;
        QTest::newRow("quota page, 403") << u"cota403"_s << u"Erro HTTP: 403\r\n"_s + Cota() << false;
        QTest::newRow("sign-in redirect")
            << u"login"_s
            << u"\u26A0 O servidor de arquivos recusou o download agora; nada foi salvo.\r\nMotivo: o arquivo não está compartilhado publicamente (o servidor pede login)."_s
            << false;
        QTest::newRow("second confirmation page")
            << u"dupla"_s
            << u"\u26A0 O servidor de arquivos recusou o download agora; nada foi salvo.\r\nMotivo: o servidor pediu uma nova confirmação depois da primeira."_s
            << false;
        QTest::newRow("404") << u"404"_s << u"Erro HTTP: 404\r\no arquivo não existe mais no servidor."_s << false;
        QTest::newRow("500 without a page") << u"500"_s << u"Erro HTTP: 500"_s << false;
        QTest::newRow("page beyond 4 MiB") << u"grande"_s
                                           << u"O servidor de arquivos enviou uma página em vez do arquivo; nada foi salvo."_s << true;
        QTest::newRow("body cut short") << u"cortado"_s << u"O servidor 127.0.0.1 encerrou a conexão antes do fim da resposta."_s << true;
        QTest::newRow("time-out") << u"lento"_s << u"Tempo esgotado (3 s) aguardando o servidor 127.0.0.1."_s << true;
    }
    void falhasNaoTocamNoArquivoExistente()
    {
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        QFETCH(bool, caixaDeErro);
        const QByteArray alvo = "/uc?export=download&id=1A15";
        if (caso == u"cota200" || caso == u"cota403") {
            m_host.Definir(alvo, Html(PaginaDeCota, caso == u"cota200" ? 200 : 403));
        } else if (caso == u"login") {
            // The Location is relative, so the sign-in page is served by the local host and
            // following the redirect sends nothing outside the machine.
            Rota r;
            r.status = 302;
            r.cabecalhos = {{"Location", "/ServiceLogin?continue=https://drive.google.com/uc"}};
            m_host.Definir(alvo, r);
            m_host.Definir("/ServiceLogin", Html("<html><form action=\"https://accounts.google.com/signin/v2\">Sign in</form></html>"));
        } else if (caso == u"dupla") {
            // The first form leads to /confirmar, which answers with the same form once more. The
            // workflow must stop there with a message instead of confirming page after page.
            m_host.Definir(alvo,
                           Html("<form id=\"download-form\" action=\"/confirmar\" method=\"get\"><input type=\"hidden\" name=\"id\" "
                                "value=\"1A15\"></form>"));
            m_host.Definir("/confirmar",
                           Html("<form id=\"download-form\" action=\"/confirmar\" method=\"get\"><input type=\"hidden\" name=\"id\" "
                                "value=\"1A15\"></form>"));
        } else if (caso == u"500") {
            // The body is sent as a binary file and not as a page, so there is no reason to read
            // from it: the message expected is the status alone.
            Rota r = Arquivo("falha interna");
            r.status = 500;
            m_host.Definir(alvo, r);
        } else if (caso == u"grande") {
            // The filler is exactly 4 MiB and the two tags add 6 + 7 = 13 bytes, so the page
            // passes 4 MiB by 13 bytes.
            m_host.Definir(alvo, Html("<html>" + QByteArray(4 * 1024 * 1024, 'x') + "</html>"));
        } else if (caso == u"cortado") {
            Rota r = Arquivo(ConteudoGerado(0, 4 * 1024 * 1024));
            r.cortarEm = 1024 * 1024;
            r.etags = {"\"v1\""}; // what proves the bytes kept, so that they can be continued
            m_host.Definir(alvo, r);
        } else if (caso == u"lento") {
            Rota r = Arquivo("tarde demais");
            // Twice the limit that Baixar gives the clients, so the time-out comes well before the
            // answer does.
            r.atrasoMs = 6000;
            m_host.Definir(alvo, r);
        } // "404": no route
        // With an old file in place the overwrite question appears and is answered Yes. From then
        // on the old content may go only when a complete download replaces it, which is what the
        // failures below check.
        GravarAntigo();
        Baixar();
        QCOMPARE(m_dialogs->caixas.size(), 2); // the overwrite question, then the outcome
        QCOMPARE(m_dialogs->caixas[1].tipo, caixaDeErro ? DialogsGravados::Tipo::Erro : DialogsGravados::Tipo::Informacao);
        QCOMPARE(m_dialogs->caixas[1].texto, mensagem);
        QCOMPARE(Ler(Destino()), Antigo);
        // No temporary file left; a cut file keeps what arrived, to be continued.
        QCOMPARE(ArquivosDaCategoria(), caso == u"cortado"_s ? Parciais(u"A15.bin"_s) : QStringList{u"A15.bin"_s});
        if (caso == u"cortado"_s) {
            const QByteArray parcial = Ler(Destino() + u".parcial"_s);
            // How much arrived before the cut may vary, so only the bounds are fixed. What was
            // kept must be an exact prefix of the source, or a later continuation would join wrong
            // bytes.
            QVERIFY(parcial.size() > 0 && parcial.size() <= 1024 * 1024 && parcial == ConteudoGerado(0, parcial.size()));
        }
        QCOMPARE(m_barra, 0);
    }

    void arquivoESalvoComoServido()
    {
        // The download asks for no encoding, so a coded answer is kept as it came.
        const QByteArray conteudo = QByteArray("linha de esquema\n").repeated(200000);
        Rota r = Arquivo(conteudo);
        r.compressao = "gzip";
        m_host.Definir("/uc?export=download&id=1A15", r);
        Baixar();
        QCOMPARE(m_dialogs->Textos().last(), u"Download concluído!!!\r\n"_s + QDir::toNativeSeparators(Destino()));
        // The header must be absent, not merely empty: an Accept-Encoding would invite the server
        // to code the answer.
        QVERIFY(m_host.Pedidos().first().Cabecalho("accept-encoding").isNull());
        const QByteArray salvo = Ler(Destino());
        QVERIFY(salvo.startsWith("\x1f\x8b")); // the gzip stream itself
        // The text is 17 × 200000 = 3400000 bytes, so a file of less than 340000 bytes cannot be
        // the decoded one.
        QVERIFY(salvo.size() < conteudo.size() / 10);
        QCOMPARE(m_progresso[m_progresso.size() - 2], 100); // the bar counts the bytes served
    }

    void corpoAlemDoAnunciadoParaNoTamanhoAnunciado()
    {
        // More bytes than Content-Length, then the close: the announced body is the file.
        Rota r = Arquivo(ConteudoGerado(0, 2 * 1024 * 1024));
        // The answer claims 1 MiB and sends 2 MiB. The file must end at the first 1 MiB, and the
        // bar, counted against the announced size, still fills.
        r.tamanhoAnunciado = 1024 * 1024;
        m_host.Definir("/uc?export=download&id=1A15", r);
        Baixar();
        QVERIFY(m_dialogs->Textos().last().startsWith(u"Download concluído!!!"_s));
        QCOMPARE(Ler(Destino()), ConteudoGerado(0, 1024 * 1024));
        QCOMPARE(m_progresso.mid(m_progresso.size() - 2), (QList<int>{100, 0}));
    }

    void perguntaDeSubstituicao_data()
    {
        QTest::addColumn<int>("resposta");
        QTest::addColumn<bool>("substitui");
        QTest::newRow("Yes") << int(Resposta::Sim) << true;
        QTest::newRow("No") << int(Resposta::Nao) << false;
        // Only an explicit No stops the download; an answer that is neither Yes nor No goes on as
        // Yes does.
        QTest::newRow("neither") << int(Resposta::Nenhuma) << true;
    }
    void perguntaDeSubstituicao()
    {
        QFETCH(int, resposta);
        QFETCH(bool, substitui);
        m_host.Definir("/uc?export=download&id=1A15", Arquivo("novo"));
        GravarAntigo();
        m_dialogs->respostas = {Resposta(resposta)};
        Baixar();
        const QString caminho = QDir::toNativeSeparators(Destino());
        QCOMPARE(
            m_dialogs->Textos().first(),
            u"\u26A0 O arquivo já existe:\r\n"_s + caminho
                + u"\r\n\r\nDeseja substituir o arquivo existente?\r\n(Use esta opção se o arquivo estiver corrompido ou incompleto)"_s);
        QCOMPARE(m_dialogs->caixas.first().tipo, DialogsGravados::Tipo::Confirmacao);
        QCOMPARE(m_dialogs->Textos().last(),
                 substitui ? u"Download concluído!!!\r\n"_s + caminho : u"Download cancelado para evitar sobrescrita."_s);
        QCOMPARE(Ler(Destino()), substitui ? QByteArray("novo") : Antigo);
        // The question is asked before the network is used, so after a No the host has seen no
        // request.
        QCOMPARE(m_host.Pedidos().size(), substitui ? 1 : 0);
    }

    void nomesRecusadosNadaCriam()
    {
        // 251 bytes: its name while it is written would pass the file system's 255
        const QString longo = u"Bios-"_s + QString(247, u'a') + u".bin"_s;
        // The keys cover Windows device names, where the superscript digit of COM¹ counts as a
        // digit, both path separators, a colon and an empty name. The long one has 247 + 4 = 251
        // bytes and would reach 259 with the 8 of ".parcial", past the limit of 255.
        for (const QString &chave :
             {u"Bios-CON.bin"_s, u"Bios-..\\..\\evil.exe"_s, u"Bios-a/b"_s, u"Bios-"_s, u"Bios-c:x"_s, u"Bios-COM\u00B9.bin"_s, longo}) {
            m_catalogo = ListaDeEntradas({chave + u";1X"_s});
            m_dialogs->caixas.clear();
            Baixar(chave);
            const QString nome = DividirSelecao(chave).nomeDoArquivo;
            QCOMPARE(m_dialogs->Textos(), QStringList{chave == longo ? MensagemDeNomeLongoDemais(nome) : MensagemDeNomeRecusado(nome)});
        }
        // Not even the category folder may be there: the name is judged before anything is made on
        // the disk or asked of the host.
        QCOMPARE(QDir(m_pasta->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
        QVERIFY(m_host.Pedidos().isEmpty());
    }

    void destinoQueEUmaPasta()
    {
        m_host.Definir("/uc?export=download&id=1A15", Arquivo("novo"));
        // mkpath makes A15.bin itself a folder. The folder inside it shows afterwards that the one
        // in the way was neither removed nor replaced.
        QVERIFY(QDir().mkpath(Destino() + u"/dentro"_s));
        Baixar();
        QCOMPARE(m_dialogs->caixas.size(), 1); // no overwrite question: a folder is no file
        QCOMPARE(m_dialogs->caixas[0].tipo, DialogsGravados::Tipo::Erro);
        QCOMPARE(m_dialogs->caixas[0].texto,
                 u"Não foi possível criar o arquivo "_s + QDir::toNativeSeparators(Destino()) + u": existe uma pasta com esse nome."_s);
        QVERIFY(QFileInfo(Destino() + u"/dentro"_s).isDir());
        // The folder in the way is noticed before the request, so nothing is transferred only to
        // be thrown away.
        QVERIFY(m_host.Pedidos().isEmpty());
        QCOMPARE(m_barra, 0);
    }

    // A download is a new file like any other: its mode is what the umask leaves.
    void modoSegueAUmask_data()
    {
        QTest::addColumn<int>("umask");
        QTest::addColumn<int>("modo");
        // A new file starts from 0666 and loses the bits of the umask: 022 leaves 0644, 027 leaves
        // 0640 and 002 leaves 0664. A temporary made for its owner alone (0600) and then renamed
        // would fail these rows.
        QTest::newRow("022") << 022 << 0644;
        QTest::newRow("027") << 027 << 0640;
        QTest::newRow("002") << 002 << 0664;
    }
    void modoSegueAUmask()
    {
#ifndef Q_OS_UNIX
        QSKIP("file modes are POSIX ones");
#else
        QFETCH(int, umask);
        QFETCH(int, modo);
        m_host.Definir("/uc?export=download&id=1A15", Arquivo("novo"));
        // The umask belongs to the whole process. It is put back right after the download and
        // before the checks, since a QCOMPARE that fails returns at once and would leave it
        // changed for the later tests.
        const mode_t antes = ::umask(mode_t(umask));
        Baixar();
        ::umask(antes);
        struct stat estado
        {};
        QCOMPARE(::stat(QFile::encodeName(Destino()).constData(), &estado), 0);
        // The mask drops the file type bits of st_mode and keeps the permission bits, with setuid,
        // setgid and sticky among them.
        QCOMPARE(int(estado.st_mode & 07777), modo);
#endif
    }

    void identificadorChegaCodificado()
    {
        // The identifier is all that follows the first ";", with its leading space and its own
        // ";". It must reach the host percent-encoded: a bare "&" would split it and start another
        // query parameter.
        m_catalogo = ListaDeEntradas({u"Bios-A15.bin; id com;x&y=z"_s});
        m_host.Definir("/uc?export=download&id=%20id%20com%3Bx%26y%3Dz", Arquivo("ok"));
        Baixar();
        QCOMPARE(m_host.Pedidos().size(), 1);
        QCOMPARE(m_host.Pedidos()[0].alvo, QByteArray("/uc?export=download&id=%20id%20com%3Bx%26y%3Dz"));
        QCOMPARE(Ler(Destino()), QByteArray("ok"));
    }

    void primeiraLinhaIgualVenceESoAaZSaoDobrados()
    {
        // The first two keys differ only in letter case. The search in Baixar picks the second
        // entry, yet the identifier used is that of the first equal line, while the file is saved
        // under the name that was selected.
        m_catalogo = ListaDeEntradas({u"Bios-a15.BIN;1primeiro"_s, u"Bios-A15.bin;1segundo"_s, u"Bios-Çx.bin;1c"_s});
        m_host.Definir("/uc?export=download&id=1primeiro", Arquivo("primeiro"));
        m_host.Definir("/uc?export=download&id=1segundo", Arquivo("segundo"));
        Baixar(u"Bios-A15.bin"_s);
        QCOMPARE(Ler(Destino()), QByteArray("primeiro"));
        m_dialogs->caixas.clear();
        // No entry has exactly this key, so Baixar hands over an index one past the end and the
        // workflow must report the entry as missing.
        Baixar(u"Bios-çx.bin"_s);
        QCOMPARE(m_dialogs->Textos(), QStringList{u"Arquivo não encontrado na lista de IDs."_s});
    }

    // Every key begins with its category and "-": a selection that names no
    // category finds no entry, whatever the lines hold, and nothing is made.
    void selecaoSemCategoria()
    {
        m_catalogo = ListaDeEntradas({u"Bios-semhifen.bin;1S"_s, u"Bios-x.bin;1X"_s});
        for (const QString &selecao : {u"semhifen.bin"_s, u"..-x.bin"_s}) {
            m_dialogs->caixas.clear();
            Baixar(selecao);
            QCOMPARE(m_dialogs->Textos(), QStringList{u"Arquivo não encontrado na lista de IDs."_s});
        }
        QCOMPARE(m_host.Pedidos().size(), 0);
        QCOMPARE(QDir(m_pasta->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    }

    // A disk that fills up under the transfer, made without root: the child
    // writes with its file size limit lowered and SIGXFSZ ignored, so the
    // write past the limit fails with EFBIG as on a full disk. Nothing is
    // reported as done, the old file stays byte for byte, no temporary stays.
    void discoCheio_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<qint64>("tamanho");
        QTest::addColumn<qint64>("limite");
        // With a limit of 0 the first byte written already fails, so even 5 bytes do not fit.
        QTest::newRow("download, disk already full") << u"download"_s << qint64(5) << qint64(0);
        // The limit is 7340032 - 6144 = 7333888 bytes. Nearly everything is written, and the
        // failure comes only with the last pieces, perhaps as late as a final flush, where it is
        // easily missed.
        QTest::newRow("download, a few KiB short") << u"download"_s << qint64(7 * 1024 * 1024) << qint64(7 * 1024 * 1024 - 6 * 1024);
        QTest::newRow("novo.upd, disk already full") << u"atualizacao"_s << qint64(5) << qint64(0);
        QTest::newRow("novo.upd, a few KiB short") << u"atualizacao"_s << qint64(7 * 1024 * 1024) << qint64(7 * 1024 * 1024 - 6 * 1024);
    }
    void discoCheio()
    {
#ifndef Q_OS_UNIX
        QSKIP("the file size limit is a POSIX resource limit");
#else
        QFETCH(QString, modo);
        QFETCH(qint64, tamanho);
        QFETCH(qint64, limite);
        Rota rota = Arquivo(QByteArray());
        rota.tamanhoGerado = tamanho;
        m_host.Definir("/cheio", rota);
        QTemporaryDir pasta;
        const QString destino = pasta.filePath(modo == u"download"_s ? u"A15.bin"_s : u"novo.upd"_s);
        Gravar(destino, Antigo);
        QProcess filho;
        // Runs in the child between fork and exec. The limit and the ignored signal both survive
        // the exec, so they hold for the helper and leave the test process and its host as they
        // were.
        filho.setChildProcessModifier([limite] {
            const rlimit r{rlim_t(limite), rlim_t(limite)};
            setrlimit(RLIMIT_FSIZE, &r);
            signal(SIGXFSZ, SIG_IGN);
        });
        filho.start(QStringLiteral(TAVOLUNE_GRAVAR_COM_LIMITE), {modo, m_host.Url(u"/cheio"_s), destino, HostHttps::ArquivoCa()});
        QVERIFY(filho.waitForFinished(60000)); // generous: only a hang would reach it
        // The limit applies to files and not to pipes, so the helper can still print its message
        // even when the limit is 0.
        const QString saida = QString::fromUtf8(filho.readAllStandardOutput());
        // The helper returns 1 when an ErroPlataforma was caught. A download that ended with
        // another result would return 2, and a write error that went unnoticed would return 0.
        QCOMPARE(filho.exitCode(), 1);
        QVERIFY2(saida.startsWith(u"Falha ao gravar "_s + QDir::toNativeSeparators(destino) + u": "_s), qPrintable(saida));
        QCOMPARE(Ler(destino), Antigo);
        // The route sends no ETag, so a download has nothing to prove kept bytes with: the old
        // file must be alone in the folder, with no partial beside it.
        QCOMPARE(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QFileInfo(destino).fileName()});
#endif
    }

    // The program in a folder its user cannot write (as under Program
    // Files): the child runs the download button as a user without the
    // right, and the cause names the folder, in Portuguese.
    void pastaQueNaoPodeSerGravada_data()
    {
        QTest::addColumn<bool>("categoriaExiste");
        QTest::newRow("the category folder cannot be created") << false;
        QTest::newRow("the category folder cannot be written") << true;
    }
    void pastaQueNaoPodeSerGravada()
    {
#ifndef Q_OS_UNIX
        QSKIP("the user without the right is made with POSIX calls");
#else
        QFETCH(bool, categoriaExiste);
        const bool root = geteuid() == 0;
        const QString programa = m_pasta->path() + u"/Programa"_s;
        const QString categoria = programa + u"/Compactados"_s;
        // Made before the write right is taken away below; afterwards a test that does not run as
        // root could no longer create the category.
        QVERIFY(QDir().mkpath(categoriaExiste ? categoria : programa));
        // Everyone may pass through and read; no one but root may write.
        const auto lerEPassar = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::ExeOther;
        // QTemporaryDir makes its folder for the owner alone. It must be opened to others, or the
        // child, once it has become another user, could not even reach the program's folder.
        QVERIFY(QFile::setPermissions(m_pasta->path(), lerEPassar | QFileDevice::WriteOwner));
        QVERIFY(QFile::setPermissions(programa, lerEPassar));
        // Where the category does not exist setPermissions fails, and the second operand accepts
        // that. Where it does exist the change must succeed, or the test would prove nothing.
        QVERIFY(QFile::setPermissions(categoria, lerEPassar) || !categoriaExiste);
        // The client is made before the file: its CA must be readable by that user.
        const QString ca = m_pasta->path() + u"/ca.pem"_s;
        QVERIFY(QFile::copy(HostHttps::ArquivoCa(), ca));
        QVERIFY(QFile::setPermissions(ca, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // And so must the helper: the build folder may lie in a folder of root's alone.
        const QString auxiliar = m_pasta->path() + u"/gravar_com_limite"_s;
        QVERIFY(QFile::copy(QStringLiteral(TAVOLUNE_GRAVAR_COM_LIMITE), auxiliar));
        QProcess filho;
        // The groups are dropped before the user: after setuid the process would no longer have
        // the right to change them. The exit code 97 is none of the helper's own 0 to 3, so the
        // test can tell this failure apart and skip. Without root the child stays the same user,
        // who has no write right either.
        filho.setChildProcessModifier([root] {
            // As "nobody": root writes everywhere.
            if (root && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
                _exit(97);
        });
        // The helper appends "Tavolune" to this folder to form the executable's path, so the
        // folder must end in "/". The address ends in "id=" because the helper uses it as the
        // download prefix.
        filho.start(auxiliar, {u"selecao"_s, m_host.Url(u"/uc?export=download&id="_s), programa + u'/', ca});
        const bool terminou = filho.waitForFinished(60000);
        if (filho.error() == QProcess::FailedToStart || (terminou && filho.exitCode() == 97))
            QSKIP("no user without the right to write could be made here");
        QVERIFY(terminou);
        const QString saida = QString::fromUtf8(filho.readAllStandardOutput());
        const QString semPermissao = u"não há permissão para gravar na pasta %1. Mova o programa para uma pasta sua, como Documentos, "
                                     u"e tente de novo."_s;
        // The folder named in the cause is the one where the write failed. Creating Compactados
        // writes in the program's folder, so that one is named when the category is missing;
        // otherwise it is the category itself.
        const QString esperada = categoriaExiste ? u"Não foi possível criar o arquivo "_s + QDir::toNativeSeparators(categoria)
                + u"/Pacote.zip: "_s + semPermissao.arg(QDir::toNativeSeparators(categoria))
                                                 : u"Não foi possível criar a pasta "_s + QDir::toNativeSeparators(categoria) + u": "_s
                + semPermissao.arg(QDir::toNativeSeparators(programa));
        QCOMPARE(saida, esperada);
        QVERIFY(m_host.Pedidos().isEmpty());
        QCOMPARE(QDir(programa).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 categoriaExiste ? QStringList{u"Compactados"_s} : QStringList{});
#endif
    }

    // A line that drops in the middle of the file: the rest is asked for
    // with Range and If-Range, after waits on the clock, and the file that
    // takes its name is the source byte for byte; or, where the rest cannot
    // be trusted, the cut's error, the old file, no temporary.
    void continuaOndeParou_data()
    {
        // The file has 8 MiB. A cut is an offset in the whole file, not in one answer, and each
        // answer that is cut uses up the next offset in the list.
        constexpr qint64 MiB = 1024 * 1024;
        const QString cortada = u"O servidor 127.0.0.1 encerrou a conexão antes do fim da resposta"_s;
        using Fim = Rota::Fechamento;
        using Cortes = QList<qint64>;
        using Esperas = QList<int>;
        QTest::addColumn<Cortes>("cortes");
        QTest::addColumn<Fim>("como");
        QTest::addColumn<bool>("faixas");
        QTest::addColumn<qint64>("desvio");
        QTest::addColumn<QByteArrayList>("etags");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<Esperas>("esperas");
        const QByteArrayList v1{"\"v1\""};
        // 30 % of 8 MiB is 2.4 MiB, or 2516582 whole bytes once the fraction is dropped. The
        // continuation must ask for "bytes=2516582-".
        QTest::newRow("cut once at 30 %, bare close")
            << Cortes{qint64(2.4 * MiB)} << Fim::SoFin << true << qint64(0) << v1 << QString() << Esperas{1000};
        QTest::newRow("cut once at 30 %, reset")
            << Cortes{qint64(2.4 * MiB)} << Fim::Reset << true << qint64(0) << v1 << QString() << Esperas{1000};
        QTest::newRow("cut once at 30 %, stall")
            << Cortes{qint64(2.4 * MiB)} << Fim::Silencio << true << qint64(0) << v1 << QString() << Esperas{1000};
        // Each try moved 2 MiB: the count starts anew each time.
        QTest::newRow("cut three times") << Cortes{2 * MiB, 4 * MiB, 6 * MiB} << Fim::SoFin << true << qint64(0) << v1 << QString()
                                         << Esperas{1000, 1000, 1000};
        // With no ETag the rest is still asked for, with Range alone; the check of If-Range below
        // then expects an empty value.
        QTest::newRow("without a validator") << Cortes{2 * MiB} << Fim::SoFin << true << qint64(0) << QByteArrayList() << QString()
                                             << Esperas{1000};
        // The host answers the Range with the whole file from its first byte. The transfer begins
        // again at 0 within that answer, without another request, and the bar must still not go
        // back.
        QTest::newRow("the server ignores ranges")
            << Cortes{qint64(2.4 * MiB)} << Fim::SoFin << false << qint64(0) << v1 << QString() << Esperas{1000};
        // The answer to the continuation starts one byte away from the offset asked for. Appending
        // it would shift the rest of the file, so it is refused and the error of the cut is
        // reported.
        QTest::newRow("a wrong Content-Range start")
            << Cortes{qint64(2.4 * MiB)} << Fim::SoFin << true << qint64(1) << v1 << cortada << Esperas{1000};
        QTest::newRow("the file changed between tries") << Cortes{qint64(2.4 * MiB)} << Fim::SoFin << true << qint64(0)
                                                        << QByteArrayList{"\"v1\"", "\"v2\""} << cortada << Esperas{1000};
        // Tries that move little wait longer each time, five in all.
        QTest::newRow("more cuts than continuations")
            << Cortes{MiB, MiB + 100000, MiB + 200000, MiB + 300000, MiB + 400000, MiB + 500000} << Fim::SoFin << true << qint64(0) << v1
            << cortada << Esperas{1000, 2000, 4000, 8000, 16000};
    }
    void continuaOndeParou()
    {
        QFETCH(QList<qint64>, cortes);
        QFETCH(Rota::Fechamento, como);
        QFETCH(bool, faixas);
        QFETCH(qint64, desvio);
        QFETCH(QByteArrayList, etags);
        QFETCH(QString, erro);
        QFETCH(QList<int>, esperas);
        constexpr qint64 Tamanho = 8 * 1024 * 1024;
        Rota rota = Arquivo(QByteArray());
        rota.tamanhoGerado = Tamanho;
        rota.faixas = faixas;
        rota.cortes = cortes;
        rota.corte = como;
        rota.desvioDaFaixa = desvio;
        rota.etags = etags;
        // The file's own address, behind a redirect that a continuation does not repeat.
        Rota redireciona;
        redireciona.status = 302;
        redireciona.cabecalhos = {{"Location", m_host.Url(u"/arquivo/continua"_s).toUtf8()}};
        m_host.Definir("/uc?export=download&id=continua", redireciona);
        m_host.Definir("/arquivo/continua", rota);
        m_host.LimparPedidos();
        QTemporaryDir pasta;
        const QString destino = pasta.filePath(u"placa.bvr"_s);
        Gravar(destino, Antigo);
        RelogioManual relogio;
        // A stalled answer holds its connection: the client's clock then runs
        // past its limit at once, wherever the machine's load puts the stall.
        int silencios = 0;
        QTimer vigia;
        // The timer fires inside the event loop that runs while the transfer waits. It looks every
        // 5 ms and, for a stall not seen before, moves the clock 120000 ms ahead, twice the
        // client's limit of 60000, so that the try times out at once.
        connect(&vigia, &QTimer::timeout, this, [&] {
            if (m_host.Silencios() > silencios) {
                ++silencios;
                relogio.Avancar(120000);
            }
        });
        vigia.start(5);
        const int antes = m_host.Silencios();
        // The host is shared with the other tests, so its count of stalls need not begin at 0.
        // Only those that come after this point may move the clock.
        silencios = antes;
        ClienteHttp cliente(relogio, HostHttps::ArquivoCa(), 60000);
        QList<QPair<qint64, qint64>> progresso;
        QString obtido;
        try {
            const ResultadoDoDownload r = BaixarArquivo(
                cliente, QUrl(m_host.Url(u"/uc?export=download&id=continua"_s)), destino,
                [&](qint64 esperado, qint64 lidos) {
                    progresso.append({esperado, lidos});
                },
                [](int) {}, relogio);
            QCOMPARE(r.tipo, ResultadoDoDownload::Tipo::Concluido);
        } catch (const ErroPlataforma &e) {
            obtido = e.Mensagem();
        }
        // obtido stays empty when nothing is thrown, so this one comparison serves the rows that
        // succeed and those that fail.
        QCOMPARE(obtido, erro);
        // The waits in milliseconds, as the clock recorded them. Six cuts that are 100000 bytes
        // apart use up the five continuations: 1000, 2000, 4000, 8000 and 16000, together 31
        // seconds that the test does not spend.
        QCOMPARE(relogio.esperas, esperas);
        QCOMPARE(Ler(destino), erro.isEmpty() ? ConteudoGerado(0, Tamanho) : Antigo);
        // Where the tries ran out, what arrived stays to be continued.
        QCOMPARE(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 erro.isEmpty() ? QStringList{u"placa.bvr"_s} : Parciais(u"placa.bvr"_s));
        if (!erro.isEmpty()) {
            const QByteArray parcial = Ler(destino + u".parcial"_s);
            QVERIFY(parcial.size() > 0 && parcial == ConteudoGerado(0, parcial.size()));
        }

        // The host saw the first request, then one continuation per wait, at the file's own address.
        const QList<Pedido> pedidos = m_host.Pedidos();
        // The 2 are the request that is redirected and the first one at the file's address. With
        // three cuts, 2 + 3 = 5 requests are expected.
        QCOMPARE(pedidos.size(), 2 + esperas.size());
        QVERIFY(pedidos[1].Cabecalho("range").isNull());
        qint64 anterior = 0;
        for (qsizetype i = 2; i < pedidos.size(); ++i) {
            QCOMPARE(pedidos[i].alvo, QByteArray("/arquivo/continua"));
            const QByteArray faixa = pedidos[i].Cabecalho("range");
            QVERIFY2(faixa.startsWith("bytes=") && faixa.endsWith('-'), faixa.constData());
            // Takes the number out of the header: mid(6) drops "bytes=" and chopped(1) the final
            // "-", so "bytes=2097152-" gives 2097152.
            const qint64 inicio = faixa.mid(6).chopped(1).toLongLong();
            // Request 2 continues after cut 0, request 3 after cut 1, and so on. Cuts at 2, 4 and
            // 6 MiB must lead to exactly those three starts.
            const qint64 corte = cortes[i - 2];
            // Up to the cut all arrived; a reset may lose what the system still held.
            QVERIFY2(inicio > anterior && inicio <= corte && (como == Rota::Fechamento::Reset || inicio == corte), faixa.constData());
            anterior = inicio;
            QCOMPARE(pedidos[i].Cabecalho("if-range"), etags.value(0));
        }
        // The bar never goes back, and its total stays the file's.
        for (qsizetype i = 1; i < progresso.size(); ++i) {
            QVERIFY(progresso[i].second >= progresso[i - 1].second);
            QCOMPARE(progresso[i].first, Tamanho);
        }
        QCOMPARE(m_host.Silencios() - antes, como == Rota::Fechamento::Silencio ? int(cortes.size()) : 0);
    }

    // A continuation is taken only when it is exactly the 206 asked for; an
    // honest range that ends early is kept and the rest asked for; a weak
    // tag never stands for the bytes. The file is 3 MiB, cut at 1 MiB.
    void continuacaoSoComoPedida_data()
    {
        constexpr qint64 MiB = 1024 * 1024;
        const QString invalida = u"Resposta inválida do servidor 127.0.0.1"_s;
        const QByteArray v1 = "\"v1\"";
        const QByteArray data = "Wed, 21 Oct 2026 07:28:00 GMT";
        QTest::addColumn<Rota>("rota");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<QByteArrayList>("pedidos"); // "Range|If-Range" of each request
        Rota base = Arquivo({});
        base.tamanhoGerado = 3 * MiB;
        base.faixas = true;
        base.cortes = {MiB};
        base.etags = {v1};
        Rota r = base;
        // The range claims the 2 MiB that are left and its body holds 1 MiB. The answer
        // contradicts itself, so it is refused and not continued.
        r.corpoDaFaixa = MiB;
        QTest::newRow("the rest claimed, half sent") << r << invalida << QByteArrayList{"|", "bytes=1048576-|" + v1};
        r = base;
        // 1310720 is 1 MiB + 256 KiB, and the range ends just before it. Its 262144 bytes are
        // kept, and the next request starts at 1310720.
        r.faixaAte = 1310720;
        QTest::newRow("an honest shorter range, then the rest")
            << r << QString() << QByteArrayList{"|", "bytes=1048576-|" + v1, "bytes=1310720-|" + v1};
        r = base;
        r.semTamanho = true;
        // Without a Content-Length only counting the bytes against the announced range can show
        // that there are 5000 too many.
        r.excessoDaFaixa = 5000;
        QTest::newRow("more bytes than the range") << r << invalida << QByteArrayList{"|", "bytes=1048576-|" + v1};
        r = base;
        r.excessoDaFaixa = 5000;
        QTest::newRow("a span that disagrees with its length") << r << invalida << QByteArrayList{"|", "bytes=1048576-|" + v1};
        r = base;
        // The first answer does not tell how long the file is, so the end of the short range must
        // not be taken for the end of the file: one more request has to follow.
        r.semTamanho = true;
        r.faixaAte = 1310720;
        QTest::newRow("no length first, then a short range")
            << r << QString() << QByteArrayList{"|", "bytes=1048576-|" + v1, "bytes=1310720-|" + v1};
        r = base;
        // If-Range needs a strong validator and a "W/" tag is a weak one. The second request
        // therefore carries neither Range nor If-Range and fetches the file from its first byte.
        r.etags = {"W/\"v1\""};
        QTest::newRow("a weak tag: started over") << r << QString() << QByteArrayList{"|", "|"};
        // r is not reset to base here: the weak tag stays, and the date added beside it becomes
        // the value of If-Range.
        r.cabecalhos.append({"Last-Modified", data});
        QTest::newRow("a weak tag and a date: the date") << r << QString() << QByteArrayList{"|", "bytes=1048576-|" + data};
    }
    void continuacaoSoComoPedida()
    {
        QFETCH(Rota, rota);
        QFETCH(QString, erro);
        QFETCH(QByteArrayList, pedidos);
        m_host.Definir("/arquivo/exato", rota);
        QTemporaryDir pasta;
        const QString destino = pasta.filePath(u"placa.bvr"_s);
        Gravar(destino, Antigo);
        RelogioManual relogio;
        ClienteHttp cliente(relogio, HostHttps::ArquivoCa(), 60000);
        QString obtido;
        try {
            const ResultadoDoDownload r = BaixarArquivo(
                cliente, QUrl(m_host.Url(u"/arquivo/exato"_s)), destino, [](qint64, qint64) {}, [](int) {}, relogio);
            // The status of the answer that ended the file: a range, or the whole file again.
            QCOMPARE(r, (ResultadoDoDownload{ResultadoDoDownload::Tipo::Concluido, pedidos.last().startsWith("bytes") ? 206 : 200, {}}));
        } catch (const ErroPlataforma &e) {
            obtido = e.Mensagem();
        }
        QCOMPARE(obtido, erro);
        QCOMPARE(Ler(destino), erro.isEmpty() ? ConteudoGerado(0, 3 * 1024 * 1024) : Antigo);
        // A single name for both outcomes: an answer that contradicts itself leaves no partial to
        // continue, unlike a line that is merely cut.
        QCOMPARE(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{u"placa.bvr"_s});
        // Each request becomes "Range|If-Range". A lone "|" is a request for the whole file, and
        // "bytes=1048576-|" with the tag after it is a continuation from 1 MiB.
        QByteArrayList vistos;
        for (const Pedido &p : m_host.Pedidos())
            vistos.append(p.Cabecalho("range") + '|' + p.Cabecalho("if-range"));
        QCOMPARE(vistos, pedidos);
    }

    // Hosts that answer continuations in their own honest or dishonest ways:
    // the file ends whole, or the server that contradicts itself leaves
    // nothing behind, and the bar never passes the file's total.
    void continuacoesQueOHostDecide_data()
    {
        constexpr qint64 MiB = 1024 * 1024;
        const QByteArray v1 = "\"v1\"";
        QTest::addColumn<Rota>("rota");
        QTest::addColumn<bool>("parcialCompleto"); // a partial of every byte, its record counting them all, before the download
        QTest::addColumn<QString>("erro");
        QTest::addColumn<QByteArrayList>("pedidos"); // "Range|If-Range" of each request; empty: not checked
        QTest::addColumn<QList<int>>("esperas");
        Rota pecas = Arquivo({});
        pecas.tamanhoGerado = 8000000;
        pecas.faixas = true;
        // After the cut, 8000000 - 2000000 = 6000000 bytes are left, which at 262144 a piece takes
        // 23 continuations. Only the cut costs a wait: an honest short range is followed up at
        // once and does not use up the tries.
        pecas.pecaDaFaixa = 256 * 1024;
        pecas.cortes = {2000000};
        pecas.etags = {v1};
        QTest::newRow("256 KiB a continuation") << pecas << false << QString() << QByteArrayList() << QList<int>{1000};
        Rota inteiro = Arquivo({});
        inteiro.tamanhoGerado = 3 * MiB;
        inteiro.faixas = true;
        inteiro.etags = {v1};
        // Nothing is left to fetch, yet the bytes must still be proved. The request asks for the
        // last one, 3145728 - 1 = 3145727, and an answer under the same tag vouches for the rest.
        QTest::newRow("a partial of every byte: the last one proves it")
            << inteiro << true << QString() << QByteArrayList{"bytes=3145727-|" + v1} << QList<int>{};
        Rota mudou = inteiro;
        // The record speaks of "v1" and the host now serves "v2". The kept bytes are given up and
        // the file is asked for again from the start, without a wait.
        mudou.etags = {"\"v2\""};
        QTest::newRow("a partial of every byte of a file that changed")
            << mudou << true << QString() << QByteArrayList{"bytes=3145727-|" + v1, "|"} << QList<int>{};
        Rota recusa = inteiro;
        recusa.recusarFaixas = true;
        QTest::newRow("a partial of every byte, 416 to it")
            << recusa << true << QString() << QByteArrayList{"bytes=3145727-|" + v1, "|"} << QList<int>{};
        // The single wait belongs to the cut. The 416 that follows leads straight to a request for
        // the whole file, and this happens once, not for as long as the host refuses.
        recusa.cortes = {MiB};
        QTest::newRow("416 to every continuation: started over once")
            << recusa << false << QString() << QByteArrayList{"|", "bytes=1048576-|" + v1, "|"} << QList<int>{1000};
        // The body has 5 bytes in two chunks, while Content-Length says 3 here and 9 in the next
        // row. Both are refused at the first answer: esperas is empty, so the request is not tried
        // again.
        Rota contraditoria = Arquivo("cinco");
        contraditoria.pedacos = 2;
        contraditoria.tamanhoAnunciado = 3;
        contraditoria.etags = {v1};
        QTest::newRow("chunks past their Content-Length")
            << contraditoria << false << u"Resposta inválida do servidor 127.0.0.1"_s << QByteArrayList{"|"} << QList<int>{};
        contraditoria.tamanhoAnunciado = 9;
        QTest::newRow("chunks short of their Content-Length")
            << contraditoria << false << u"Resposta inválida do servidor 127.0.0.1"_s << QByteArrayList{"|"} << QList<int>{};
    }
    void continuacoesQueOHostDecide()
    {
        QFETCH(Rota, rota);
        QFETCH(bool, parcialCompleto);
        QFETCH(QString, erro);
        QFETCH(QByteArrayList, pedidos);
        QFETCH(QList<int>, esperas);
        m_host.Definir("/arquivo/host", rota);
        const QUrl endereco(m_host.Url(u"/arquivo/host"_s));
        QTemporaryDir pasta;
        const QString destino = pasta.filePath(u"placa.bvr"_s);
        Gravar(destino, Antigo);
        const qint64 total = rota.tamanhoGerado;
        if (parcialCompleto) {
            Gravar(destino + u".parcial"_s, ConteudoGerado(0, total));
            // The record holds the address, the file's total, the validator and the count of bytes
            // on the disk. The address must be that of the download, and with the count equal to
            // the total it vouches for the whole file.
            Gravar(destino + u".parcial.registro"_s,
                   TextoDoRegistro(RegistroDoParcial{endereco.toEncoded(), total, Validador{Validador::Tipo::Etag, "\"v1\""}, total}));
        }
        RelogioManual relogio;
        ClienteHttp cliente(relogio, HostHttps::ArquivoCa(), 60000);
        QString obtido;
        qint64 passou = 0; // bytes shown beyond the total shown with them
        try {
            const ResultadoDoDownload r = BaixarArquivo(
                cliente, endereco, destino,
                [&](qint64 esperado, qint64 lidos) {
                    // Where no total is reported there is nothing that the bytes could pass.
                    if (esperado > 0)
                        passou = std::max(passou, lidos - esperado);
                },
                [](int) {}, relogio);
            QCOMPARE(r.tipo, ResultadoDoDownload::Tipo::Concluido);
        } catch (const ErroPlataforma &e) {
            obtido = e.Mensagem();
        }
        QCOMPARE(obtido, erro);
        QCOMPARE(passou, qint64(0));
        QCOMPARE(relogio.esperas, esperas);
        QCOMPARE(Ler(destino), erro.isEmpty() ? ConteudoGerado(0, total) : Antigo);
        QCOMPARE(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{u"placa.bvr"_s});
        if (!pedidos.isEmpty()) {
            QByteArrayList vistos;
            for (const Pedido &p : m_host.Pedidos())
                vistos.append(p.Cabecalho("range") + '|' + p.Cabecalho("if-range"));
            QCOMPARE(vistos, pedidos);
        }
    }

    // A download whose tries ran out keeps what arrived; the next download of
    // the entry continues it when the record and the file still prove it,
    // and starts over when they do not.
    void parcialContinuaNoProximoDownload_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("continua");
        QTest::newRow("tries ran out, then a healthy host") << u"saudavel"_s << true;
        QTest::newRow("the file changed meanwhile") << u"mudou"_s << false;
        QTest::newRow("another total under the same tag") << u"outroTotal"_s << false;
        QTest::newRow("a record that claims more than the file holds") << u"exagerado"_s << true;
        QTest::newRow("a record that does not read") << u"ilegivel"_s << false;
    }
    void parcialContinuaNoProximoDownload()
    {
        QFETCH(QString, caso);
        QFETCH(bool, continua);
        constexpr qint64 MiB = 1024 * 1024;
        const QByteArray alvo = "/uc?export=download&id=1A15";
        Rota rota = Arquivo({});
        rota.tamanhoGerado = 8 * MiB;
        rota.faixas = true;
        rota.etags = {"\"v1\""};
        // Six cuts only 1000 bytes apart, too close for the count of tries to start anew: the five
        // continuations are used up, and the first download ends in an error with its partial
        // kept.
        rota.cortes = {2 * MiB, 2 * MiB + 1000, 2 * MiB + 2000, 2 * MiB + 3000, 2 * MiB + 4000, 2 * MiB + 5000};
        m_host.Definir(alvo, rota);
        GravarAntigo();
        Baixar();
        QCOMPARE(m_dialogs->caixas.last().texto, u"O servidor 127.0.0.1 encerrou a conexão antes do fim da resposta."_s);
        QCOMPARE(Ler(Destino()), Antigo);
        QCOMPARE(ArquivosDaCategoria(), Parciais(u"A15.bin"_s));
        const QString parcial = Destino() + u".parcial"_s;
        const QString registro = parcial + u".registro"_s;
        // Measured and not assumed: the size found here is where the next download has to start.
        qint64 guardados = QFileInfo(parcial).size();
        QCOMPARE(Ler(parcial), ConteudoGerado(0, guardados));

        rota.cortes.clear();
        if (caso == u"mudou"_s)
            rota.etags = {"\"v2\""};
        if (caso == u"outroTotal"_s)
            rota.tamanhoGerado = 9 * MiB;
        m_host.Definir(alvo, rota);
        if (caso == u"exagerado"_s) {
            // The record is made to claim 1 MiB more than it counted, then the partial is cut to
            // half. If 2102152 bytes were kept, the file now holds 1051076, and the next request
            // must start there and not at the record's number.
            std::optional<RegistroDoParcial> lido = LerRegistro(Ler(registro));
            QVERIFY(lido && lido->noDisco == guardados);
            lido->noDisco = guardados + MiB;
            Gravar(registro, TextoDoRegistro(*lido));
            guardados /= 2;
            QVERIFY(QFile::resize(parcial, guardados));
        } else if (caso == u"ilegivel"_s) {
            // The partial is left intact. With no readable record nothing vouches for its bytes,
            // so the next request goes out without a Range.
            Gravar(registro, "Tavolune parcial 1\nmeio registro");
        }
        m_host.LimparPedidos();
        m_dialogs->caixas.clear();
        Baixar();
        QCOMPARE(m_dialogs->Textos().last(), u"Download concluído!!!\r\n"_s + QDir::toNativeSeparators(Destino()));
        QCOMPARE(Ler(Destino()), ConteudoGerado(0, rota.tamanhoGerado));
        QCOMPARE(ArquivosDaCategoria(), QStringList{u"A15.bin"_s});
        QByteArrayList vistos;
        for (const Pedido &p : m_host.Pedidos())
            vistos.append(p.Cabecalho("range") + '|' + p.Cabecalho("if-range"));
        const QByteArray retomada = "bytes=" + QByteArray::number(guardados) + "-|\"v1\"";
        if (caso == u"mudou"_s || caso == u"outroTotal"_s)
            QCOMPARE(vistos, (QByteArrayList{retomada, "|"})); // that 206 is refused: from 0
        else
            QCOMPARE(vistos, continua ? QByteArrayList{retomada} : QByteArrayList{"|"});
    }

    // A process killed in the middle of a download leaves its bytes and their
    // record; a new process continues from what the record vouches for.
    void processoMortoContinuaDepois()
    {
#ifndef Q_OS_UNIX
        QSKIP("the process is killed with SIGKILL");
#else
        constexpr qint64 MiB = 1024 * 1024;
        Rota rota = Arquivo({});
        rota.tamanhoGerado = 40 * MiB;
        rota.faixas = true;
        rota.etags = {"\"v1\""};
        rota.cortes = {24 * MiB}; // then the host stops sending and holds the line
        rota.corte = Rota::Fechamento::Silencio;
        m_host.Definir("/grande", rota);
        QTemporaryDir pasta;
        const QString destino = pasta.filePath(u"Pacote grande.zip"_s);
        const QString parcial = destino + u".parcial"_s;
        const int antes = m_host.Silencios();
        QProcess filho;
        filho.start(QStringLiteral(TAVOLUNE_GRAVAR_COM_LIMITE), {u"download"_s, m_host.Url(u"/grande"_s), destino, HostHttps::ArquivoCa()});
        QVERIFY(filho.waitForStarted(EsperaGenerosaMs));
        // Both must hold before the kill: the host has stopped sending, and the child has written
        // out the 24 MiB it was sent. An earlier kill would leave a partial of unpredictable size.
        QTRY_VERIFY_WITH_TIMEOUT(m_host.Silencios() > antes && QFileInfo(parcial).size() == 24 * MiB, EsperaGenerosaMs);
        ::kill(pid_t(filho.processId()), SIGKILL);
        QVERIFY(filho.waitForFinished(EsperaGenerosaMs));
        // Shows that the signal ended the child; had it finished or failed by itself, the partial
        // would not be that of a killed process.
        QCOMPARE(filho.exitStatus(), QProcess::CrashExit);
        const std::optional<RegistroDoParcial> registro = LerRegistro(Ler(parcial + u".registro"_s));
        QVERIFY(registro);
        // Only what reached the disk is claimed.
        QVERIFY2(registro->noDisco > 0 && registro->noDisco <= 24 * MiB, qPrintable(QString::number(registro->noDisco)));

        m_host.LimparPedidos();
        RelogioManual relogio;
        ClienteHttp cliente(relogio, HostHttps::ArquivoCa(), 60000);
        const ResultadoDoDownload r = BaixarArquivo(
            cliente, QUrl(m_host.Url(u"/grande"_s)), destino, [](qint64, qint64) {}, [](int) {}, relogio);
        QCOMPARE(r, (ResultadoDoDownload{ResultadoDoDownload::Tipo::Concluido, 206, {}}));
        QCOMPARE(m_host.Pedidos().size(), 1);
        // The start is the record's count, which may be lower than the partial's 24 MiB. Bytes
        // past the count are fetched again, since the record does not vouch for them.
        QCOMPARE(m_host.Pedidos()[0].Cabecalho("range"), "bytes=" + QByteArray::number(registro->noDisco) + '-');
        QCOMPARE(m_host.Pedidos()[0].Cabecalho("if-range"), QByteArray("\"v1\""));
        QCOMPARE(Ler(destino), ConteudoGerado(0, 40 * MiB));
        QCOMPARE(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{u"Pacote grande.zip"_s});
#endif
    }

    // A process killed in the middle of a slow download loses at most about
    // a second of it: the record counts, at the kill, at least what had
    // arrived one second before, and the next download asks from there.
    void processoMortoPerdeNoMaximoUmSegundo()
    {
#ifndef Q_OS_UNIX
        QSKIP("the process is killed with SIGKILL");
#else
        constexpr qint64 Tamanho = 24 * 1024 * 1024;
        Rota rota = Arquivo({});
        rota.tamanhoGerado = Tamanho;
        rota.faixas = true;
        rota.etags = {"\"v1\""};
        // At 3 MiB a second the 24 MiB would take about 8 seconds, so the child is still in the
        // middle of the file when it is killed after 1.5 seconds.
        rota.bytesPorSegundo = 3 * 1024 * 1024;
        m_host.Definir("/lento", rota);
        QTemporaryDir pasta;
        const QString destino = pasta.filePath(u"Pacote.zip"_s);
        const QString parcial = destino + u".parcial"_s;
        QProcess filho;
        filho.start(QStringLiteral(TAVOLUNE_GRAVAR_COM_LIMITE), {u"download"_s, m_host.Url(u"/lento"_s), destino, HostHttps::ArquivoCa()});
        QVERIFY(filho.waitForStarted(EsperaGenerosaMs));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(parcial).size() > 0, EsperaGenerosaMs);
        // What the child had written, sampled on this side's clock.
        QElapsedTimer desdeOPrimeiroByte;
        desdeOPrimeiroByte.start();
        QList<QPair<qint64, qint64>> amostras; // time, size
        while (desdeOPrimeiroByte.elapsed() < 1500) {
            amostras.append({desdeOPrimeiroByte.elapsed(), QFileInfo(parcial).size()});
            QTest::qWait(5);
        }
        ::kill(pid_t(filho.processId()), SIGKILL);
        // Read after the kill, so it can only be late. That moves the mark of one second before to
        // a later and larger sample, which makes the check stricter and not looser.
        const qint64 morte = desdeOPrimeiroByte.elapsed();
        QVERIFY(filho.waitForFinished(EsperaGenerosaMs));
        qint64 umSegundoAntes = 0;
        for (const auto &[tempo, tamanho] : amostras) {
            // The samples are in order of time, so the last one taken at least 1000 ms before the
            // kill stays. With the kill at 1502 ms, that is the last sample up to 502 ms.
            if (tempo <= morte - 1000)
                umSegundoAntes = tamanho;
        }
        QVERIFY(umSegundoAntes > 0);
        const std::optional<RegistroDoParcial> registro = LerRegistro(Ler(parcial + u".registro"_s));
        QVERIFY(registro);
        // The lower bound is the promise of losing no more than a second; the upper one keeps the
        // record from claiming bytes that the partial does not hold.
        QVERIFY2(registro->noDisco >= umSegundoAntes && registro->noDisco <= QFileInfo(parcial).size(),
                 qPrintable(u"%1 counted, %2 a second before the kill"_s.arg(registro->noDisco).arg(umSegundoAntes)));

        rota.bytesPorSegundo = -1;
        m_host.Definir("/lento", rota);
        m_host.LimparPedidos();
        RelogioManual relogio;
        ClienteHttp cliente(relogio, HostHttps::ArquivoCa(), 60000);
        BaixarArquivo(
            cliente, QUrl(m_host.Url(u"/lento"_s)), destino, [](qint64, qint64) {}, [](int) {}, relogio);
        QCOMPARE(m_host.Pedidos().size(), 1);
        QCOMPARE(m_host.Pedidos()[0].Cabecalho("range"), "bytes=" + QByteArray::number(registro->noDisco) + '-');
        QCOMPARE(Ler(destino), ConteudoGerado(0, Tamanho));
#endif
    }

    // A disk that fills up: the cause in Portuguese, the bytes that reached
    // it kept as an exact prefix with a record that counts only them, and,
    // once there is room, the next download goes on from there to the whole file.
    void discoPequenoGuardaOQueCoube()
    {
#ifndef Q_OS_LINUX
        QSKIP("the small disk is a tmpfs mounted for the test");
#else
        constexpr qint64 MiB = 1024 * 1024;
        const QString categoria = m_pasta->path() + u"/Bios"_s;
        QDir().mkpath(categoria);
        // Mounts over the category folder, so the partial, its record and the finished file all
        // share the small disk while the rest of the temporary folder does not. The options also
        // serve to remount it later.
        const auto montar = [&](const QString &opcoes) {
            return QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, opcoes, u"tmpfs"_s, categoria}) == 0;
        };
        if (!montar(u"size=2m"_s))
            QSKIP("no small disk can be mounted here (mounting a tmpfs needs root)");
        // Made only once the mount has succeeded. It unmounts on each way out, also when a check
        // fails and returns early; a folder still mounted could not be removed with m_pasta.
        const auto desmontar = qScopeGuard([&] { QProcess::execute(u"umount"_s, {categoria}); });
        Rota rota = Arquivo({});
        rota.tamanhoGerado = 3 * MiB;
        rota.faixas = true;
        rota.etags = {"\"v1\""};
        m_host.Definir("/uc?export=download&id=1A15", rota);
        Baixar();
        QCOMPARE(m_dialogs->caixas.last().tipo, DialogsGravados::Tipo::Erro);
        QCOMPARE(m_dialogs->caixas.last().texto,
                 u"Falha ao gravar "_s + QDir::toNativeSeparators(Destino()) + u": não há espaço livre no disco da pasta "_s
                     + QDir::toNativeSeparators(categoria) + u'.');
        const QString parcial = Destino() + u".parcial"_s;
        const QByteArray guardado = Ler(parcial);
        // The disk has 2 MiB and the file 3, so the write must fail. The record takes some of the
        // same space, so only a lower bound is set for the size, and the content must be an exact
        // prefix.
        QVERIFY(guardado.size() > MiB && guardado == ConteudoGerado(0, guardado.size()));
        const std::optional<RegistroDoParcial> registro = LerRegistro(Ler(parcial + u".registro"_s));
        QVERIFY(registro);
        // A failed write, unlike a kill, leaves the program time to bring the record up to date:
        // it counts every byte that the partial holds.
        QCOMPARE(registro->noDisco, qint64(guardado.size()));

        // Remounting a tmpfs with another size keeps its files, so this acts as space freed on the
        // same disk, with the partial still in place.
        QVERIFY(montar(u"remount,size=8m"_s));
        m_host.LimparPedidos();
        m_dialogs->caixas.clear();
        Baixar();
        QCOMPARE(m_dialogs->Textos().last(), u"Download concluído!!!\r\n"_s + QDir::toNativeSeparators(Destino()));
        QCOMPARE(m_host.Pedidos().size(), 1);
        QCOMPARE(m_host.Pedidos()[0].Cabecalho("range"), "bytes=" + QByteArray::number(guardado.size()) + '-');
        QCOMPARE(Ler(Destino()), ConteudoGerado(0, 3 * MiB));
        QCOMPARE(ArquivosDaCategoria(), QStringList{u"A15.bin"_s});
#endif
    }

    // A link in the place of the partial or of its record, pointing outside
    // the folder: nothing is written through it, the file outside stays byte
    // for byte, and the download ends in a regular file of its own.
    void ligacoesNoLugarDosArquivosDoDownload_data()
    {
        QTest::addColumn<QString>("nome"); // of the file replaced by a link
        QTest::addColumn<bool>("simbolica");
        // Two kinds of link for each of the two files, four rows in all. A hard link cannot be
        // told from a regular file by isSymLink, so it is the content of the file outside that has
        // to show a write through it.
        for (const bool simbolica : {true, false}) {
            for (const char *nome : {".parcial", ".parcial.registro"}) {
                const QByteArray linha = QByteArray(simbolica ? "symbolic link as " : "hard link as ") + nome;
                QTest::newRow(linha.constData()) << QString::fromLatin1(nome) << simbolica;
            }
        }
    }
    void ligacoesNoLugarDosArquivosDoDownload()
    {
        QFETCH(QString, nome);
        QFETCH(bool, simbolica);
        constexpr qint64 Tamanho = 20 * 1024 * 1024; // long enough for its record to be updated on the way
        const QByteArray alvo = "/uc?export=download&id=1A15";
        Rota rota = Arquivo({});
        rota.tamanhoGerado = Tamanho;
        rota.faixas = true;
        rota.etags = {"\"v1\""};
        m_host.Definir(alvo, rota);
        // What a download cut at 1 MiB leaves; the link stands for one of the
        // two, pointing to a file outside that reads as it would (another
        // copy of the program's folder, say).
        const QByteArray registro = TextoDoRegistro(RegistroDoParcial{m_host.Url(QString::fromLatin1(alvo)).toUtf8(), Tamanho,
                                                                      Validador{Validador::Tipo::Etag, "\"v1\""}, 1024 * 1024});
        const QByteArray parcial = ConteudoGerado(0, 1024 * 1024);
        QTemporaryDir fora;
        const QString deFora = fora.filePath(u"documento do técnico"_s);
        const QByteArray conteudoDeFora = nome == u".parcial"_s ? parcial : registro;
        Gravar(deFora, conteudoDeFora);
        QDir().mkpath(m_pasta->path() + u"/Bios"_s);
        const QString ligacao = Destino() + nome;
        // The other file of the pair is written as a regular one, so that the download finds both
        // a partial and its record, one of them through the link.
        if (nome == u".parcial"_s)
            Gravar(Destino() + u".parcial.registro"_s, registro);
        else
            Gravar(Destino() + u".parcial"_s, parcial);
        // Ligar gives the reason when no link could be made and an empty optional when it was.
        if (const std::optional<QString> falhou = Ligar(deFora, ligacao, simbolica))
            QSKIP(qPrintable(u"no link can be made here: "_s + *falhou));
        Baixar();
        QCOMPARE(m_dialogs->Textos().last(), u"Download concluído!!!\r\n"_s + QDir::toNativeSeparators(Destino()));
        QCOMPARE(Ler(deFora), conteudoDeFora);
        // If the link itself were renamed to the final name, the destination would read correctly
        // and still be a link to the file outside.
        QVERIFY(!QFileInfo(Destino()).isSymLink());
        QCOMPARE(Ler(Destino()), ConteudoGerado(0, Tamanho));
        QCOMPARE(ArquivosDaCategoria(), QStringList{u"A15.bin"_s});
        QCOMPARE(QDir(fora.path()).entryList(QDir::Files), QStringList{u"documento do técnico"_s});
    }

    // A folder in the place of one of the download's own files is told by its own name.
    void pastaNoLugarDeUmArquivoDoDownload_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::newRow("the partial") << u".parcial"_s;
        QTest::newRow("the record") << u".parcial.registro"_s;
    }
    void pastaNoLugarDeUmArquivoDoDownload()
    {
        QFETCH(QString, nome);
        Rota rota = Arquivo("conteúdo");
        // The tag makes the bytes worth keeping, so the download also writes a record; without one
        // the second row's folder would be in nobody's way.
        rota.etags = {"\"v1\""};
        m_host.Definir("/uc?export=download&id=1A15", rota);
        QVERIFY(QDir().mkpath(Destino() + nome));
        Baixar();
        QCOMPARE(m_dialogs->caixas.last().texto,
                 u"Não foi possível criar o arquivo "_s + QDir::toNativeSeparators(Destino() + nome)
                     + u": existe uma pasta com esse nome."_s);
        QVERIFY(!QFileInfo::exists(Destino()));
    }

    // Last: once the application is quitting, no later event loop of this process runs.
    void programaEncerradoNoMeioGuardaOQueChegou()
    {
        Rota r = Arquivo({});
        r.tamanhoGerado = 64 * 1024 * 1024;
        m_host.Definir("/uc?export=download&id=1A15", r);
        GravarAntigo();
        // Queued now, it fires when the transfer first runs the event loop. The 64 MiB are there
        // so that the file is not complete by then.
        QTimer::singleShot(0, this, [] { QCoreApplication::exit(0); }); // as closing the window does
        Baixar();
        QCOMPARE(m_dialogs->caixas.last().tipo, DialogsGravados::Tipo::Erro);
        QCOMPARE(m_dialogs->caixas.last().texto, u"A transferência foi interrompida porque o programa está sendo encerrado."_s);
        QCOMPARE(Ler(Destino()), Antigo);
        // What arrived before the end, if anything, waits for the next download.
        const QStringList deixados = ArquivosDaCategoria();
        // Two outcomes are right: the exit may come before anything worth keeping arrived, and
        // then the old file is alone, or after it, and then the partial and its record lie beside
        // it.
        QVERIFY2(deixados == QStringList{u"A15.bin"_s} || deixados == Parciais(u"A15.bin"_s), qPrintable(deixados.join(u' ')));
        const QByteArray parcial = Ler(Destino() + u".parcial"_s);
        QVERIFY(deixados.size() == 1 || parcial == ConteudoGerado(0, parcial.size()));
    }
};

// Runs with a QCoreApplication: the dialogs are recorded and the bar is a number, so no display is
// needed.
QTEST_GUILESS_MAIN(TesteBaixarSelecao)
#include "tst_baixarselecao.moc"
