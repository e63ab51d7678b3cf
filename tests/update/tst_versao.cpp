#include "platform/Servicos.h"
#include "platform/net/FabricaDeClientes.h"
#include "platform/os/Relogio.h"
#include "platform/os/VersaoArquivo.h"
#include "tests/support/ArquivosDeTeste.h"
#include "tests/support/ConfiguracaoDeTeste.h"
#include "tests/support/DialogsGravados.h"
#include "tests/support/ExecutavelComVersao.h"
#include "update/VerificacaoDeVersao.h"
#include "update/Versao.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

Rota Json(const QByteArray &corpo, int status = 200)
{
    return RotaCom("application/json", corpo, status);
}

// The prefix of the failure messages; the rows append the reason to it and compare the whole text.
const QString Erro = u"\u26A0 Erro ao verificar versão: "_s;

// The start-up check as the window runs it, with the configuration's addresses.
bool Verificar(Dialogs &dialogs, const Configuracao &configuracao)
{
    const std::unique_ptr<Relogio> relogio = CriarRelogioDoSistema();
    const FabricaDeClientes clientes(*relogio, configuracao.arquivoCa, configuracao.tempoLimiteMs);
    return VerificarVersaoPublicada({dialogs, clientes, *relogio}, configuracao);
}

QString Aviso(const QString &disponivel)
{
    return u"\u26A0 Atualização disponível!\r\nVersão atual: 2.3.0.0\r\nVersão disponível: "_s + disponivel
        + u"\r\nClique em Ajuda e Atualizar Versão."_s;
}

} // namespace

class TesteVersao : public QObject
{
    Q_OBJECT

    QTemporaryDir m_pasta;
    HostHttps m_host;

private slots:
    void textoDaVersao_data()
    {
        QTest::addColumn<uint>("ms");
        QTest::addColumn<uint>("ls");
        QTest::addColumn<QString>("texto");
        QTest::newRow("2.3.0.0") << 0x00020003u << 0x00000000u << u"2.3.0.0"_s;
        // Each number takes 16 bits, high half first: 0x0001000A gives 1 and 10, 0x000000FF gives
        // 0 and 255.
        QTest::newRow("1.10.0.255") << 0x0001000Au << 0x000000FFu << u"1.10.0.255"_s;
        // All bits set shows that the halves are read as unsigned; a signed reading would print
        // -1.
        QTest::newRow("65535 everywhere") << 0xFFFFFFFFu << 0xFFFFFFFFu << u"65535.65535.65535.65535"_s;
        QTest::newRow("65535 first") << 0xFFFF0000u << 0u << u"65535.0.0.0"_s;
        QTest::newRow("65535 last") << 0u << 0x0000FFFFu << u"0.0.0.65535"_s;
    }
    void textoDaVersao()
    {
        QFETCH(uint, ms);
        QFETCH(uint, ls);
        // QTEST compares with the named column of the current row, so the text needs no QFETCH.
        QTEST(TextoDaVersao(ms, ls), "texto");
        // The same numbers read back from a file that carries the block.
        const QString caminho = m_pasta.filePath(u"com-bloco"_s);
        Gravar(caminho, ExecutavelComVersao(ms, ls));
        QTEST(ObterVersaoAtual(caminho), "texto");
    }

    void arquivosSemBlocoOuComBlocoCortado()
    {
        const QString sem = m_pasta.filePath(u"sem-bloco"_s);
        // The 32 bytes are the 15 UTF-16 characters of the name and its terminator. With only
        // filler after it, the name alone must not be taken for a version block.
        Gravar(sem, QByteArray(4096, 'x') + QByteArray(reinterpret_cast<const char *>(u"VS_VERSION_INFO"), 32) + QByteArray(64, 'x'));
        QCOMPARE(ObterVersaoAtual(sem), u"Versão desconhecida"_s);
        QCOMPARE(ObterVersaoAtual(m_pasta.filePath(u"não existe"_s)), u"Versão desconhecida"_s);
        const QString cortado = m_pasta.filePath(u"cortado"_s);
#ifdef _WIN32
        Gravar(cortado, ExecutavelComVersao(0x00020003, 0, 40));
#else
        Gravar(cortado, ExecutavelComVersao(0x00020003, 0).left(4 + 5000 + 40));
#endif
        // A cut block gives an empty text, unlike the "Versão desconhecida" of a file that has no
        // block or does not exist.
        QCOMPARE(ObterVersaoAtual(cortado), QString());
    }

    void oProprioExecutavelTrazAVersaoDoProjeto()
    {
        QCOMPARE(ObterVersaoAtual(QStringLiteral(TAVOLUNE_EXECUTAVEL)), QStringLiteral(TAVOLUNE_VERSAO));
        // A copy answers for itself, wherever it is.
        const QString copia = m_pasta.filePath(u"Tavolune"_s);
        // QFile::copy refuses to replace an existing file, and other tests write this same name in
        // the shared folder.
        QFile::remove(copia);
        QVERIFY(QFile::copy(QStringLiteral(TAVOLUNE_EXECUTAVEL), copia));
        QCOMPARE(ObterVersaoAtual(copia), QStringLiteral(TAVOLUNE_VERSAO));
    }

    void lerVersaoDoServidor_data()
    {
        using Tipo = VersaoDoServidor::Tipo;
        QTest::addColumn<QString>("corpo");
        QTest::addColumn<VersaoDoServidor>("lida");
        const auto texto = [](const QString &t) { return VersaoDoServidor{Tipo::Texto, t}; };
        // The default value stands for a body that is not one complete JSON text; the check shows
        // nothing for it, while the two results below become error messages.
        const VersaoDoServidor semValor{};
        const VersaoDoServidor naoObjeto{Tipo::NaoObjeto, u"a resposta do servidor não é um objeto JSON"_s};
        const VersaoDoServidor semMembro{Tipo::SemMembro, u"a resposta do servidor não informa a versão (falta o campo \"versao\")"_s};
        QTest::newRow("string with escapes") << u"{\"versao\":\"2.4\\u002E0.0\"}"_s << texto(u"2.4.0.0"_s);
        // A number keeps its characters: passed through a double, 2.40 would come back as 2.4 and
        // the 1e3 below as 1000.
        QTest::newRow("number as written") << u"{\"versao\": 2.40}"_s << texto(u"2.40"_s);
        QTest::newRow("exponent as written") << u"{\"versao\": 1e3}"_s << texto(u"1e3"_s);
        QTest::newRow("true") << u"{\"versao\": true}"_s << texto(u"true"_s);
        QTest::newRow("null") << u"{\"versao\": null}"_s << texto(u"null"_s);
        // The member is there, so the result is still of type Texto, only with nothing in it; it
        // is not reported as missing.
        QTest::newRow("object is empty text") << u"{\"versao\": {\"a\":1}}"_s << texto(QString());
        QTest::newRow("array is empty text") << u"{\"versao\": [1]}"_s << texto(QString());
        QTest::newRow("first of repeated") << u"{\"versao\":\"1\",\"versao\":\"2\"}"_s << texto(u"1"_s);
        QTest::newRow("name is case-sensitive") << u"{\"Versao\":\"1\"}"_s << semMembro;
        QTest::newRow("white space around") << u" \r\n\t{\"versao\":\"3\"}\n "_s << texto(u"3"_s);
        // The value comes before the garbage, yet it must be discarded: the whole body has to be
        // valid, not just its start.
        QTest::newRow("trailing garbage") << u"{\"versao\":\"3\"} x"_s << semValor;
        QTest::newRow("empty") << QString() << semValor;
        QTest::newRow("html") << u"<html><body>erro</body></html>"_s << semValor;
        QTest::newRow("truncated") << u"{\"versao\":\"2."_s << semValor;
        QTest::newRow("array") << u"[\"2.4.0.0\"]"_s << naoObjeto;
        QTest::newRow("lone string") << u"\"2.4.0.0\""_s << naoObjeto;
        QTest::newRow("empty object") << u"{}"_s << semMembro;
        // A reader that called itself for each bracket could exhaust the stack here; the result
        // must be the same as for other unreadable bodies.
        QTest::newRow("deep nesting") << QString(100000, u'[') << semValor;
    }
    void lerVersaoDoServidor()
    {
        QFETCH(QString, corpo);
        QFETCH(VersaoDoServidor, lida);
        const VersaoDoServidor resultado = LerVersaoDoServidor(corpo);
        // The message carries the type as a number and the text, so a failing row shows what was
        // really read.
        QVERIFY2(resultado == lida, qPrintable(QString::number(int(resultado.tipo)) + u' ' + resultado.texto));
    }

    void enderecosNoServidor()
    {
        QCOMPARE(EnderecoDaVersao(u"https://127.0.0.1:8443/base/"_s), QUrl(u"https://127.0.0.1:8443/base/versao.json"_s));
    }

    void verificarVersao_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mensagem"); // empty: nothing shown
        QTest::addColumn<bool>("habilitado");
        QTest::newRow("equal") << QByteArray("{\"versao\":\"2.3.0.0\"}") << 200 << QString() << false;
        QTest::newRow("newer") << QByteArray("{\"versao\":\"2.4.0.0\"}") << 200 << Aviso(u"2.4.0.0"_s) << true;
        QTest::newRow("older") << QByteArray("{\"versao\":\"2.2.0.0\"}") << 200 << Aviso(u"2.2.0.0"_s) << true;
        QTest::newRow("fewer parts") << QByteArray("{\"versao\":\"2.3\"}") << 200 << Aviso(u"2.3"_s) << true;
        QTest::newRow("trailing blank") << QByteArray("{\"versao\":\"2.3.0.0 \"}") << 200 << Aviso(u"2.3.0.0 "_s) << true;
        QTest::newRow("number") << QByteArray("{\"versao\":2.4}") << 200 << Aviso(u"2.4"_s) << true;
        QTest::newRow("extra members") << QByteArray("{\"nome\":\"x\",\"versao\":\"2.3.0.0\",\"url\":\"y\"}") << 200 << QString() << false;
        QTest::newRow("repeated versao") << QByteArray("{\"versao\":\"2.3.0.0\",\"versao\":\"9\"}") << 200 << QString() << false;
        QTest::newRow("white space around") << QByteArray("\r\n  {\"versao\":\"2.5.0.0\"}  \n") << 200 << Aviso(u"2.5.0.0"_s) << true;
        QTest::newRow("html page") << QByteArray("<html>erro</html>") << 200 << QString() << false;
        QTest::newRow("empty body") << QByteArray() << 200 << QString() << false;
        QTest::newRow("truncated json") << QByteArray("{\"versao\":\"2.4") << 200 << QString() << false;
        QTest::newRow("array") << QByteArray("[\"2.4.0.0\"]") << 200 << Erro + u"a resposta do servidor não é um objeto JSON"_s << false;
        QTest::newRow("lone string") << QByteArray("\"2.4.0.0\"") << 200 << Erro + u"a resposta do servidor não é um objeto JSON"_s
                                     << false;
        QTest::newRow("empty object") << QByteArray("{}") << 200
                                      << Erro + u"a resposta do servidor não informa a versão (falta o campo \"versao\")"_s << false;
        // The status does not matter to the check: a 500 whose body names a version is handled
        // like a 200.
        QTest::newRow("500 with versao") << QByteArray("{\"versao\":\"2.4.0.0\"}") << 500 << Aviso(u"2.4.0.0"_s) << true;
        // Decoding to text comes before the JSON is read, so a bad byte is reported instead of
        // passing in silence like malformed JSON.
        QTest::newRow("UTF-8 malformed") << QByteArray("{\"versao\":\"\xff\"}") << 200
                                         << Erro + u"No mapping for the Unicode character exists in the target multi-byte code page"_s
                                         << false;
    }
    void verificarVersao()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(int, status);
        QFETCH(QString, mensagem);
        QFETCH(bool, habilitado);
        m_host.Definir("/tavolune/versao.json", Json(corpo, status));
        Gravar(m_pasta.filePath(u"Tavolune"_s), ExecutavelComVersao(0x00020003, 0));
        DialogsGravados dialogs;
        const bool aviso = Verificar(dialogs, ConfiguracaoDeTeste(m_host, m_pasta.path()));
        // An empty message expects an empty list, meaning that no dialog was shown at all, not one
        // with an empty text.
        QCOMPARE(dialogs.Textos(), mensagem.isEmpty() ? QStringList{} : QStringList{mensagem});
        QCOMPARE(aviso, habilitado);
    }

    void falhasDeRede()
    {
        Gravar(m_pasta.filePath(u"Tavolune"_s), ExecutavelComVersao(0x00020003, 0));
        quint16 porta;
        {
            // The host lives only long enough to give its port; once it is destroyed nothing
            // should listen there, and the connection is refused.
            HostHttps fechado;
            porta = fechado.Porta();
        }
        Configuracao recusada = ConfiguracaoDeTeste(m_host, m_pasta.path());
        recusada.servidor = u"https://127.0.0.1:%1/"_s.arg(porta);
        DialogsGravados dialogs;
        QVERIFY(!Verificar(dialogs, recusada));
        QCOMPARE(dialogs.Textos(), QStringList{Erro + u"Conexão recusada pelo servidor 127.0.0.1"_s});

        HostHttps falso(HostHttps::Certificado::AutoAssinado);
        // The published version differs from the program's, so if the self-signed certificate were
        // accepted the notice would appear and Verificar would return true.
        falso.Definir("/tavolune/versao.json", Json("{\"versao\":\"9\"}"));
        DialogsGravados outros;
        QVERIFY(!Verificar(outros, ConfiguracaoDeTeste(falso, m_pasta.path())));
        QCOMPARE(outros.Textos().size(), 1);
        // Only the start of the message is fixed; the rest of the reason is printed if the
        // comparison fails.
        QVERIFY2(outros.Textos().first().startsWith(Erro + u"Falha na conexão segura"_s), qPrintable(outros.Textos().first()));
    }
};

QTEST_GUILESS_MAIN(TesteVersao)
#include "tst_versao.moc"
