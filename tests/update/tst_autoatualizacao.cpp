/*
 * Tests the self-update from the texts of its scripts up to a running program that replaces its
 * own file. A test HTTPS host offers an executable and its detached signature; the update code
 * downloads both, checks signature and version, and writes a script that swaps the file once the
 * program has ended. Most tests stay in this process, with a text or a small executable as the old
 * program and recorded dialogs, and compare messages, files left and requests made. Others run the
 * real script or start the program as a process and wait for the outcome. The host, the keys and
 * the signed build are shared, so each test sets the routes it depends on.
 */
#include "platform/Erro.h"
#include "platform/Servicos.h"
#include "platform/net/FabricaDeClientes.h"
#include "platform/os/PaginaDeCodigo.h"
#include "platform/os/Processo.h"
#include "platform/os/Relogio.h"
#include "platform/os/ScriptDoSistema.h"
#include "platform/os/VersaoArquivo.h"
#include "tests/support/ArquivosDeTeste.h"
#include "tests/support/ConfiguracaoDeTeste.h"
#include "tests/support/DialogsGravados.h"
#include "tests/support/Esperas.h"
#include "tests/support/ExecutavelComVersao.h"
#include "update/AutoAtualizacao.h"
#include "update/ConferenciaDaAtualizacao.h"
#include "update/ScriptsDeAtualizacao.h"
#include "update/Versao.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#ifndef _WIN32
#include <csignal>
#endif
#include <sodium.h>

using namespace Qt::StringLiterals;

namespace {

// Start of the message for a failed update; the tests append the expected reason, so the whole
// text is compared wherever it does not depend on the system.
const QString Prefixo = u"\u26A0 Erro ao baixar atualização: "_s;
// The version that the numbers 0x00090008 and 0x00070006 stand for: each half holds two 16-bit
// numbers, giving 9.8 and 7.6. Change the text and the numbers together.
const QString VersaoNova = u"9.8.7.6"_s;

// An Ed25519 key pair made anew for each object, so signatures are computed in the run and not
// written down as constants.
struct ParDeChaves
{
    // Both arrays get their full size first, because libsodium writes straight into their memory
    // and does not enlarge them.
    QByteArray publica = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secreta = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');

    ParDeChaves()
    {
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publica.data()), reinterpret_cast<unsigned char *>(secreta.data()));
    }

    // Makes a detached signature: 64 bytes apart from the data, which is the form of the .sig
    // file. The length pointer is null because the length is fixed. Empty data can be signed too,
    // and one test does so.
    QByteArray Assinar(const QByteArray &dados) const
    {
        QByteArray assinatura(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char *>(assinatura.data()), nullptr,
                             reinterpret_cast<const unsigned char *>(dados.constData()), quint64(dados.size()),
                             reinterpret_cast<const unsigned char *>(secreta.constData()));
        return assinatura;
    }
};

// Takes the name already encoded and with its percent signs doubled, so the comparison also checks
// how ScriptCmd turns a name into bytes. The script tries the move up to 30 times with a second
// between tries, then starts whatever program stands there; novo.upd, if still present, is left
// for the next start to report. The script deletes itself last, since cmd reads a batch file while
// running it.
QByteArray EsperadoCmd(const QByteArray &nome)
{
    const QByteArray n = '"' + nome + '"';
    return "@echo off\r\ntimeout /t 2 >nul\r\ntaskkill /f /im " + n + "\r\nset tentativas=0\r\n:trocar\r\nmove /y novo.upd " + n
        + " >nul\r\nif not exist novo.upd goto iniciar\r\nset /a tentativas+=1\r\nif %tentativas% geq 30 goto iniciar\r\n"
          "timeout /t 1 >nul\r\ngoto trocar\r\n:iniciar\r\nstart \"\" "
        + n + "\r\ndel atualizar.cmd\r\n";
}

#ifndef _WIN32
// Takes the name already quoted for the shell, with its "./". One mv renames the new file over the
// old one, so unlike the cmd script this one has no loop.
QByteArray EsperadoSh(const QByteArray &nome, qint64 id)
{
    return "#!/bin/sh\nsleep 2\nkill -9 " + QByteArray::number(id) + " 2>/dev/null\nmv -f novo.upd " + nome + "\n" + nome
        + " &\nrm -f atualizar.sh\n";
}
#endif

#ifndef _WIN32
// A stand-in for the old program, which the POSIX script ends by its id
// (this test's own process must live on); ended with this object.
struct ProgramaEmExecucao
{
    // Lasts ten minutes unless killed, so an earlier end seen by a test comes from the script.
    QProcess processo;
    ProgramaEmExecucao() { processo.start(u"sleep"_s, {u"600"_s}); }
    // Runs also when a failed check leaves the test early. The wait lets the process end before
    // its QProcess is destroyed.
    ~ProgramaEmExecucao()
    {
        processo.kill();
        processo.waitForFinished(EsperaGenerosaMs);
    }
};

// Ids of the processes running the file at this path.
QList<qint64> ProcessosDe(const QString &caminho)
{
    // Empty when the file does not exist. Links that cannot be read give an empty target too, so
    // without the isEmpty check below such processes would count as matches.
    const QString alvo = QFileInfo(caminho).canonicalFilePath();
    QList<qint64> ids;
    QDirIterator processos(u"/proc"_s, QDir::Dirs | QDir::NoDotAndDotDot);
    while (processos.hasNext()) {
        const QString pasta = processos.next();
        bool numero = false;
        // /proc also holds entries that are not processes, such as "sys"; a name that is not a
        // number is passed over. A process whose file was replaced has " (deleted)" after its
        // link's path, so the old program no longer matches after a swap.
        const qint64 id = processos.fileName().toLongLong(&numero);
        if (numero && !alvo.isEmpty() && QFile::symLinkTarget(pasta + u"/exe"_s) == alvo)
            ids.append(id);
    }
    return ids;
}

#endif

// The fixed part of a version block up to the file version: signature,
// structure version, the two halves. Windows' version resource and the block
// the build embeds elsewhere both begin so, little-endian.
QByteArray InicioDoBlocoDeVersao(std::uint32_t ms, std::uint32_t ls)
{
    // Writes the lowest byte first: 0xFEEF04BD becomes BD 04 EF FE, and 0x00090008 becomes 08 00
    // 09 00. The result is 16 bytes whatever the version.
    QByteArray bytes;
    for (const std::uint32_t palavra : {std::uint32_t(0xFEEF04BD), std::uint32_t(0x00010000), ms, ls})
        for (int i = 0; i < 4; ++i)
            bytes.append(char((palavra >> (8 * i)) & 0xFF));
    return bytes;
}

// An executable as the build made it, with another file version (also in
// the copy that the debugging information may keep); empty when the
// build's own version is not found in it.
QByteArray ComVersao(QByteArray executavel, std::uint32_t ms, std::uint32_t ls)
{
    const QStringList partes = QStringLiteral(TAVOLUNE_VERSAO).split(u'.');
    const QByteArray atual =
        InicioDoBlocoDeVersao((partes[0].toUInt() << 16) | partes[1].toUInt(), (partes[2].toUInt() << 16) | partes[3].toUInt());
    // Callers check for the empty result, so a build whose version block is not found fails the
    // test at once and is not used unchanged.
    if (!executavel.contains(atual))
        return {};
    // Sixteen bytes replace sixteen, so nothing else in the executable moves and its offsets stay
    // valid. The parameter is a copy; the caller's bytes keep the old version.
    return executavel.replace(atual, InicioDoBlocoDeVersao(ms, ls));
}

// The mode bits of a file, without Qt's flags for the current user.
constexpr QFile::Permissions ModoTodo = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::WriteGroup
    | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// What the tests give the program's file, to see that the new one keeps it.
constexpr QFile::Permissions ModoDoPrograma = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup;

// A file version from its text, or from the words "sem bloco" and "ilegível".
VersaoDoArquivo Versao(const QString &texto)
{
    // The two words give states without numbers: a file with no version block, and one whose block
    // could not be read. The update refuses both.
    if (texto == u"sem bloco"_s)
        return {VersaoDoArquivo::Estado::SemInformacao};
    if (texto == u"ilegível"_s)
        return {VersaoDoArquivo::Estado::Ilegivel};
    const QStringList n = texto.split(u'.');
    return {VersaoDoArquivo::Estado::Lida, (n[0].toUInt() << 16) | n[1].toUInt(), (n[2].toUInt() << 16) | n[3].toUInt()};
}

// The update script's file name on this system.
const QString NomeDoScript = QFileInfo(ScriptPara(InterpretadorDesteSistema(), u"/"_s, u"Tavolune"_s).caminho).fileName();

// The message of a start that finds the update still beside it.
QString AvisoNaoInstalada(const QString &baixada, const QString &atual)
{
    // Both values are put in by one call, so a "%2" inside the first would not be replaced. The
    // blank before the closing quote belongs to the menu item's text.
    return u"\u26A0 A versão %1 foi baixada, mas não pôde ser posta no lugar deste programa, que continua na versão %2. "
           u"O arquivo baixado foi apagado; a atualização pode ser tentada de novo em \"Ajuda \u2192 Atualizar Versão \"."_s.arg(baixada,
                                                                                                                                 atual);
}

} // namespace

// Qt Test calls initTestCase first and then runs the slots in order, calling each name_data slot
// before the test it feeds. Host routes outlive a test, so a test must define those whose answer
// matters to it.
class TesteAutoAtualizacao : public QObject
{
    Q_OBJECT

    HostHttps m_host;
    ParDeChaves m_chaves;
    // A valid pair that the program is not configured with: its signatures are well formed and
    // correct, but for the wrong key.
    ParDeChaves m_outrasChaves;
    QByteArray m_publicado; // what the server offers in the in-process tests
    // Made once over the complete m_publicado; a test that changes a byte of a copy keeps this
    // signature to get a mismatch.
    QByteArray m_assinatura;

    // A program in a folder of its own, after a start-up check that
    // announced a new version.
    struct Programa
    {
        // Deletes the folder and what is in it when the object goes.
        QTemporaryDir raiz;
        QString pasta;
        Configuracao configuracao;
        DialogsGravados dialogs;
        const std::unique_ptr<Relogio> relogio = CriarRelogioDoSistema();
        SessaoDaAtualizacao sessao; // kept between attempts, as the program keeps its own

        QString Arquivo(const QString &nome) const { return pasta + u'/' + nome; }

        // The menu item's work. True when the program goes on; false when it asked for its end.
        bool AtualizarEContinuar()
        {
            // The factory is made anew for each attempt, so what an attempt passes on to the next,
            // such as cookies, lives in sessao.
            const FabricaDeClientes clientes(*relogio, configuracao.arquivoCa, configuracao.tempoLimiteMs);
            // AtualizarPrograma returns true when the program must end so that the script can
            // replace it, hence the negation.
            return !AtualizarPrograma({dialogs, clientes, *relogio}, sessao, configuracao);
        }
    };

    std::unique_ptr<Programa> AbrirPrograma(const QString &chavePublica = {})
    {
        // The program gets a subfolder and not the temporary root, so a test can remove it whole.
        // Its file is plain text without a version block, which is enough for failures before the
        // version check; tests that get further write an executable over it.
        auto programa = std::make_unique<Programa>();
        programa->pasta = programa->raiz.filePath(u"programa"_s);
        QDir().mkpath(programa->pasta);
        Gravar(programa->Arquivo(u"Tavolune"_s), "programa antigo");
        programa->configuracao = ConfiguracaoDeTeste(m_host, programa->pasta);
        // A null string, the default argument, selects the test's own key. Any other text reaches
        // the configuration as it is, which lets tests pass malformed keys.
        programa->configuracao.chavePublicaAtualizacao =
            chavePublica.isNull() ? QString::fromLatin1(m_chaves.publica.toHex()) : chavePublica;
        // Clears the log, so the requests a test counts are those made since its latest program
        // was opened.
        m_host.LimparPedidos();
        return programa;
    }

    void Publicar(const QByteArray &executavel, const QByteArray &assinatura, int status = 200, int statusDaAssinatura = 200)
    {
        // Replaces both routes on each call. The two statuses are separate, so the executable and
        // its signature can fail independently.
        m_host.Definir("/tavolune/down/Tavolune.exe", RotaCom("application/octet-stream", executavel, status));
        m_host.Definir("/tavolune/down/Tavolune.exe.sig", RotaCom("application/octet-stream", assinatura, statusDaAssinatura));
    }

    // The program started as a process: the test host as its maker's
    // server, the key it checks updates with, its lock in a folder of its own.
    QProcessEnvironment AmbienteDoPrograma(const QString &chavePublicaHex, const QString &pastaDaTrava) const
    {
        // Starts from the system's environment, which the process may need to find its libraries.
        // With the lock in its own folder, another instance of the same user cannot make the
        // program end with 3.
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(u"TAVOLUNE_SERVER"_s, m_host.Url(u"/tavolune/"_s));
        ambiente.insert(u"TAVOLUNE_CA_FILE"_s, HostHttps::ArquivoCa());
        ambiente.insert(u"TAVOLUNE_UPDATE_PUBLIC_KEY"_s, chavePublicaHex);
        ambiente.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        ambiente.insert(u"XDG_RUNTIME_DIR"_s, pastaDaTrava);
        return ambiente;
    }

    // Keeps the order of the host's log, so a test can check that the signature is asked for after
    // the executable, or that nothing was asked for at all.
    QStringList CaminhosPedidos() const
    {
        QStringList caminhos;
        for (const Pedido &pedido : m_host.Pedidos())
            caminhos.append(QString::fromLatin1(pedido.alvo));
        return caminhos;
    }

private slots:
    void initTestCase()
    {
        // Returns 0 on the first call and 1 when the library was already set up; a negative value
        // means failure.
        QVERIFY(sodium_init() >= 0);
        // A newer build than any the tests run, so that only the signature decides.
        const QByteArray programa = ExecutavelComVersao(0x00090008, 0x00070006);
        QVERIFY(!programa.isEmpty());
        // The added 3145745 bytes give the download a realistic size and make sure that byte
        // 1000000, which two tests change, exists. They come before the signing, since the
        // signature covers the whole file.
        m_publicado = programa + ConteudoGerado(0, 3 * 1024 * 1024 + 17);
        m_assinatura = m_chaves.Assinar(m_publicado);
    }

    // One move in place of the old delete and rename: the old file is never
    // gone before the new one stands in its place.
    void scriptCmdTrocaNumPasso()
    {
        // The expected script is written out in full here, while the other cases use EsperadoCmd,
        // so a mistake in that helper cannot hide one in ScriptCmd.
        QCOMPARE(ScriptCmd(u"Tavolune.exe"_s, 850),
                 QByteArray("@echo off\r\n"
                            "timeout /t 2 >nul\r\n"
                            "taskkill /f /im \"Tavolune.exe\"\r\n"
                            "set tentativas=0\r\n"
                            ":trocar\r\n"
                            "move /y novo.upd \"Tavolune.exe\" >nul\r\n"
                            "if not exist novo.upd goto iniciar\r\n"
                            "set /a tentativas+=1\r\n"
                            "if %tentativas% geq 30 goto iniciar\r\n"
                            "timeout /t 1 >nul\r\n"
                            "goto trocar\r\n"
                            ":iniciar\r\n"
                            "start \"\" \"Tavolune.exe\"\r\n"
                            "del atualizar.cmd\r\n"));
    }

    void scriptCmd_data()
    {
        // Each row gives a name, a console code page and the bytes that must stand in the script.
        // The page matters because cmd reads a batch file in it: a wrongly encoded name would
        // point to another file.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<uint>("pagina");
        QTest::addColumn<QByteArray>("nomeNoScript"); // empty: the page cannot hold the name
        QTest::newRow("blanks") << u"Meu Tavolune 2.exe"_s << 850u << QByteArray("Meu Tavolune 2.exe");
        // In a batch file a single percent sign starts a variable or an argument, even inside
        // quotes, so each one is doubled.
        QTest::newRow("percent doubled") << u"100% pronto.exe"_s << 850u << QByteArray("100%% pronto.exe");
        QTest::newRow("variable not expanded") << u"%PATH%.exe"_s << 437u << QByteArray("%%PATH%%.exe");
        // Inside the double quotes that the script puts around the name, these characters have no
        // special meaning and stay as they are.
        QTest::newRow("ampersand and caret") << u"A&B^C.exe"_s << 850u << QByteArray("A&B^C.exe");
        QTest::newRow("parentheses") << u"Tavolune (x86).exe"_s << 850u << QByteArray("Tavolune (x86).exe");
        QTest::newRow("accents in 850") << u"Ação.exe"_s << 850u << QByteArray("A\x87\xC6o.exe");
        QTest::newRow("accents in UTF-8") << u"Ação.exe"_s << 65001u << QByteArray("A\xC3\xA7\xC3\xA3o.exe");
        // Six characters take two bytes each here, and some second bytes, such as 0x5f and 0x45,
        // are plain ASCII values.
        QTest::newRow("japanese in 932") << u"ダウンロード.exe"_s << 932u
                                         << QByteArray("\x83\x5f\x83\x45\x83\x93\x83\x8d\x81\x5b\x83\x68.exe");
        // Page 858 has the euro sign at 0xD5. The next row uses the same name with page 850, which
        // lacks the sign, so the page alone decides.
        QTest::newRow("euro in 858") << u"Tavolune€.exe"_s << 858u << QByteArray("Tavolune\xD5.exe");
        QTest::newRow("euro not in 850") << u"Tavolune€.exe"_s << 850u << QByteArray();
        // Page 437 has "ç" but not "ã"; one character without a place is enough to refuse the
        // whole name.
        QTest::newRow("tilde-a not in 437") << u"Ação.exe"_s << 437u << QByteArray();
        QTest::newRow("japanese not in 850") << u"ダウンロード.exe"_s << 850u << QByteArray();
    }
    void scriptCmd()
    {
        QFETCH(QString, nome);
        QFETCH(uint, pagina);
        QFETCH(QByteArray, nomeNoScript);
        // Probes the page with a letter it surely has. Without this, a system that lacks the page
        // would look like a correct refusal of the name.
        if (!CodificarNaPagina(u"a", pagina))
            QSKIP("no such code page on this system");
        if (!nomeNoScript.isEmpty()) {
            QCOMPARE(ScriptCmd(nome, pagina), EsperadoCmd(nomeNoScript));
            return;
        }
        // For a name the page cannot hold, ScriptCmd must throw; returning a script is the
        // failure. The message has to give both the name and the page.
        try {
            const QByteArray script = ScriptCmd(nome, pagina);
            QFAIL(qPrintable(u"a script that cannot find its file: "_s + QString::fromLatin1(script.toHex())));
        } catch (const ErroPlataforma &erro) {
            QVERIFY2(erro.Mensagem().contains(nome) && erro.Mensagem().contains(QString::number(pagina)), qPrintable(erro.Mensagem()));
        }
    }

    void scriptShTrocaNumPasso()
    {
        // Written out in full for the same reason as the cmd script. The "./" ties the name to the
        // script's current folder, and the quotes keep the shell from interpreting it.
        QCOMPARE(ScriptSh(u"Tavolune"_s, 4321),
                 QByteArray("#!/bin/sh\n"
                            "sleep 2\n"
                            "kill -9 4321 2>/dev/null\n"
                            "mv -f novo.upd './Tavolune'\n"
                            "'./Tavolune' &\n"
                            "rm -f atualizar.sh\n"));
    }

#ifndef _WIN32
    // Names reach the shell in the file-name encoding of POSIX systems.
    void scriptSh_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QByteArray>("nomeNoScript");
        QTest::newRow("blanks") << u"Meu Tavolune"_s << QByteArray("'./Meu Tavolune'");
        // A quote cannot be escaped inside single quotes, so the text is closed, an escaped quote
        // added and the text opened again: O'Brien becomes O'\''Brien.
        QTest::newRow("single quote") << u"O'Brien"_s << QByteArray("'./O'\\''Brien'");
        QTest::newRow("dollar, backquote, double quote") << u"$HOME `id` \"x\""_s << QByteArray("'./$HOME `id` \"x\"'");
        // Without the "./" in front, mv would take this name for options.
        QTest::newRow("leading hyphen") << u"-rf"_s << QByteArray("'./-rf'");
        QTest::newRow("accents as UTF-8") << u"Ação"_s << QByteArray("'./A\xC3\xA7\xC3\xA3o'");
    }
    void scriptSh()
    {
        QFETCH(QString, nome);
        QFETCH(QByteArray, nomeNoScript);
        // The process id is arbitrary: it goes into both texts and nothing is run.
        QCOMPARE(ScriptSh(nome, 77), EsperadoSh(nomeNoScript, 77));
    }
#endif

    void scriptPara_data()
    {
        // The expected contents come from ScriptCmd and ScriptSh, which have tests of their own.
        // What these rows check is the choice between them, the script's path and the command
        // line. The interpreter is given as data, so both rows run on any system.
        QTest::addColumn<InterpretadorDoSistema>("sistema");
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<ScriptDeAtualizacao>("script");
        const QString nome = u"Meu Tavolune.exe"_s;
        // The folder comes with forward slashes and a final one. The path keeps them, while the
        // command line has backslashes and quotes, needed for the blank in the folder's name.
        QTest::newRow("cmd") << InterpretadorDoSistema{InterpretadorDoSistema::Tipo::Cmd, 850, 0} << u"C:/Programas/Tavolune 2/"_s
                             << ScriptDeAtualizacao{u"C:/Programas/Tavolune 2/atualizar.cmd"_s, ScriptCmd(nome, 850),
                                                    u"\"C:\\Programas\\Tavolune 2\\atualizar.cmd\""_s};
        QTest::newRow("sh") << InterpretadorDoSistema{InterpretadorDoSistema::Tipo::Sh, 0, 4321} << u"/opt/O'Brien/"_s
                            << ScriptDeAtualizacao{u"/opt/O'Brien/atualizar.sh"_s, ScriptSh(nome, 4321),
                                                   u"/bin/sh '/opt/O'\\''Brien/atualizar.sh'"_s};
    }
    void scriptPara()
    {
        QFETCH(InterpretadorDoSistema, sistema);
        QFETCH(QString, pasta);
        QFETCH(ScriptDeAtualizacao, script);
        const ScriptDeAtualizacao feito = ScriptPara(sistema, pasta, u"Meu Tavolune.exe"_s);
        // Compared first because QCOMPARE prints both texts when they differ; the comparison after
        // it covers the remaining fields.
        QCOMPARE(feito.linhaDeComando, script.linhaDeComando);
        QVERIFY(feito == script);
    }

    // The real script of this system, as its interpreter runs it, while
    // another process holds the new file (an antivirus scanning it) or the
    // old one (the old program still ending). The folder, polled every 50 ms
    // from the script's start to its end, always holds a program, and once
    // the hold ends the new version runs.
    void trocaSempreDeixaUmPrograma_data()
    {
        QTest::addColumn<QString>("segurado");
        QTest::addColumn<int>("ms");
        // The script itself waits 2 s before its first move, so about 3 s of the hold remain. On
        // Windows that means a few failed moves; POSIX systems rename a file that is open.
        QTest::newRow("novo.upd held 5 s from its appearance") << QString::fromLatin1(NomeDoDownloadDaAtualizacao) << 5000;
        // Here about 1 s of the hold is left after the script's first wait, and what is blocked is
        // the target of the move.
        QTest::newRow("the old program held 3 s") << u"Tavolune.exe"_s << 3000;
    }
    void trocaSempreDeixaUmPrograma()
    {
        QFETCH(QString, segurado);
        QFETCH(int, ms);
        QTemporaryDir raiz;
        const QString pasta = raiz.filePath(u"pasta com espaço"_s) + u'/';
        QVERIFY(QDir().mkpath(pasta));
        const QString programa = pasta + u"Tavolune.exe"_s;
        const QString novo = pasta + QLatin1String(NomeDoDownloadDaAtualizacao);
        const QString iniciado = pasta + u"iniciado.txt"_s;
        const QString solto = raiz.filePath(u"solto.txt"_s);
        // The helper plays three parts: with arguments it holds a file, and without them it is the
        // old or the new program, writing its version to iniciado.txt. The text there shows which
        // build ran.
        const QByteArray antigo = Ler(QStringLiteral(TAVOLUNE_AUXILIAR_DA_TROCA));
        const QByteArray publicado = ComVersao(antigo, 0x00090008, 0x00070006);
        QVERIFY(!publicado.isEmpty());
        Gravar(programa, antigo);
        QVERIFY(QFile::setPermissions(programa, ModoDoPrograma));

        QProcess segurador;
        segurador.setWorkingDirectory(raiz.path()); // where it marks the end of its hold
        // Started before novo.upd is written, so the helper can open the file within milliseconds
        // of its appearance. In the row that holds the old program the file already exists and is
        // opened at once.
        segurador.start(QStringLiteral(TAVOLUNE_AUXILIAR_DA_TROCA), {u"segurar"_s, pasta + segurado, QString::number(ms)});
        QVERIFY(segurador.waitForStarted(EsperaGenerosaMs));
        Gravar(novo, publicado);
        // Gives novo.upd the mode of the old program, which the permission check at the end relies
        // on.
        PrepararProgramaNovo(novo, programa);
        // The script may start only once the hold is in place; otherwise the swap could be over
        // before anything stood in its way.
        QVERIFY(segurador.waitForReadyRead(EsperaGenerosaMs));
        QCOMPARE(segurador.readAllStandardOutput().trimmed(), QByteArray("segurando"));

        InterpretadorDoSistema sistema = InterpretadorDesteSistema();
#ifndef _WIN32
        ProgramaEmExecucao antigoEmExecucao;
        QVERIFY(antigoEmExecucao.processo.waitForStarted(EsperaGenerosaMs));
        // InterpretadorDesteSistema gives this test's own id, which the script would kill; the id
        // of the sleeping process takes its place.
        sistema.idDoProcesso = antigoEmExecucao.processo.processId();
#endif
        const ScriptDeAtualizacao script = ScriptPara(sistema, pasta, u"Tavolune.exe"_s);
        Gravar(script.caminho, script.conteudo);
        // The script uses bare file names, so it must run with the program's folder as its current
        // one.
        QVERIFY(IniciarProcessoOculto(script.linhaDeComando.toStdU16String(), QDir::toNativeSeparators(pasta).toStdU16String()));

        QElapsedTimer tempo;
        tempo.start();
        int sondagens = 0;
        // Goes on until three things are true: the new version has written its file, the script
        // has deleted itself and the helper has ended. They may come in a different order in each
        // row.
        while (!QFile::exists(iniciado) || QFile::exists(script.caminho) || segurador.state() != QProcess::NotRunning) {
            ++sondagens;
            // A swap that deleted the old file before moving the new one could fail here, and with
            // novo.upd held that gap would last for seconds.
            QVERIFY2(QFile::exists(programa), qPrintable(u"sem programa na sondagem %1"_s.arg(sondagens)));
#ifdef _WIN32
            // Windows moves neither a file held without delete sharing nor over one.
            QVERIFY2(!QFile::exists(iniciado) || QFile::exists(solto), "a nova versão começou antes de o arquivo ser solto");
#endif
            QVERIFY2(tempo.elapsed() < EsperaGenerosaMs, "a troca não terminou");
            QTest::qWait(50);
        }
        QVERIFY(QFile::exists(programa));
        QCOMPARE(segurador.exitCode(), 0);
        QVERIFY(QFile::exists(solto));
        QCOMPARE(Ler(iniciado), VersaoNova.toUtf8());
        QCOMPARE(Ler(programa), publicado);
        QVERIFY(!QFile::exists(novo));
#ifndef _WIN32
        // The mask drops the flags Qt adds for the current user, which would make equal modes
        // differ.
        QCOMPARE(QFile::permissions(programa) & ModoTodo, ModoDoPrograma);
        QTRY_COMPARE_WITH_TIMEOUT(antigoEmExecucao.processo.state(), QProcess::NotRunning, EsperaGenerosaMs);
        // The process was killed by a signal, which Qt reports as a crash; had sleep ended by
        // itself it would be a normal exit.
        QCOMPARE(antigoEmExecucao.processo.exitStatus(), QProcess::CrashExit);
#endif
    }

#ifndef _WIN32
    // The script as the shell runs it: the old process ends, the file is
    // swapped, the new one starts in its folder, and the script goes.
    void scriptShTrocaOArquivo()
    {
        QTemporaryDir raiz;
        // The folder reaches the shell through the command line and the name through the script,
        // so the two ways of quoting are tested together.
        const QString pasta = raiz.filePath(u"pasta com 'aspas' e $dólar"_s) + u'/';
        QVERIFY(QDir().mkpath(pasta));
        const QString nome = u"-x O'Brien $HOME `id` \"a\""_s;
        Gravar(pasta + nome, "velho");
        QVERIFY(QFile::setPermissions(pasta + nome, ModoDoPrograma));
        // The new program is a shell script that notes its current folder, which shows both that
        // it ran and where it was started.
        const QByteArray novo = "#!/bin/sh\npwd > iniciado\n";
        Gravar(pasta + u"novo.upd"_s, novo);
        PrepararProgramaNovo(pasta + u"novo.upd"_s, pasta + nome);
        ProgramaEmExecucao antigoEmExecucao;
        QProcess &antigo = antigoEmExecucao.processo;
        QVERIFY(antigo.waitForStarted(EsperaGenerosaMs));

        // The script is first checked as the program would write it, with this process's id; the
        // file that is run differs from it in the id alone.
        const ScriptDeAtualizacao script = ScriptPara(InterpretadorDesteSistema(), pasta, nome);
        QCOMPARE(script.caminho, pasta + u"atualizar.sh"_s);
        QCOMPARE(script.conteudo, ScriptSh(nome, QCoreApplication::applicationPid()));
        // This test's own process must live on: the script ends the stand-in.
        Gravar(script.caminho, ScriptSh(nome, antigo.processId()));
        QVERIFY(IniciarProcessoOculto(script.linhaDeComando.toStdU16String(), pasta.toStdU16String()));

        QVERIFY(antigo.waitForFinished(EsperaGenerosaMs));
        QCOMPARE(antigo.exitStatus(), QProcess::CrashExit);
        // The shell creates iniciado before pwd writes into it, so existence is not enough to read
        // it; the last check therefore repeats the reading until the text is there.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pasta + u"iniciado"_s) && !QFile::exists(script.caminho), EsperaGenerosaMs);
        QCOMPARE(Ler(pasta + nome), novo);
        QCOMPARE(QFile::permissions(pasta + nome) & ModoTodo, ModoDoPrograma);
        QVERIFY(!QFile::exists(pasta + u"novo.upd"_s));
        QTRY_COMPARE_WITH_TIMEOUT(Ler(pasta + u"iniciado"_s), QFile::encodeName(QDir(pasta).canonicalPath()) + '\n', EsperaGenerosaMs);
    }
#endif

    void processoQueNaoIniciaEAvisado()
    {
        // The command itself exists, so what makes the start fail is the folder it should run in.
        // The user gets one box, and no exception leaves the call.
        QTemporaryDir raiz;
        DialogsGravados dialogs;
        ExecutarComando(dialogs, u"true"_s, raiz.filePath(u"pasta que não existe"_s) + u'/');
        QCOMPARE(dialogs.Textos(), QStringList{u"Erro ao iniciar o processo."_s});
    }

    void assinaturaConfere_data()
    {
        // RFC 8032, Ed25519 test 2: plain Ed25519, as `openssl pkeyutl -sign -rawin` makes it.
        const QByteArray chave = QByteArray::fromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
        const QByteArray assinatura = QByteArray::fromHex("92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
                                                          "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00");
        // One bit of one byte differs while the length stays 64, so it is the signature's
        // mathematics that must refuse it and not a check of its size.
        QByteArray bitTrocado = assinatura;
        bitTrocado[10] = char(bitTrocado[10] ^ 0x01);
        QTest::addColumn<QByteArray>("dados");
        QTest::addColumn<QByteArray>("assinatura");
        QTest::addColumn<QByteArray>("chave");
        QTest::addColumn<bool>("confere");
        QTest::newRow("RFC 8032 vector") << QByteArray("\x72") << assinatura << chave << true;
        QTest::newRow("other message") << QByteArray("\x73") << assinatura << chave << false;
        // The length is given explicitly, since a zero byte would otherwise end the text and leave
        // the message of the valid row.
        QTest::newRow("message with a byte more") << QByteArray("\x72\x00", 2) << assinatura << chave << false;
        QTest::newRow("one bit of the signature") << QByteArray("\x72") << bitTrocado << chave << false;
        QTest::newRow("63-byte signature") << QByteArray("\x72") << assinatura.left(63) << chave << false;
        QTest::newRow("another key") << QByteArray("\x72") << assinatura << m_outrasChaves.publica << false;
        QTest::newRow("all-zero key") << QByteArray("\x72") << assinatura << QByteArray(32, '\0') << false;
        // Shows that the test's own signing agrees with the checker, on which the download tests
        // depend.
        QTest::newRow("key pair of the test") << m_publicado << m_assinatura << m_chaves.publica << true;
    }
    void assinaturaConfere()
    {
        QFETCH(QByteArray, dados);
        QFETCH(QByteArray, assinatura);
        QFETCH(QByteArray, chave);
        QTEST(AssinaturaConfere(dados, assinatura, chave), "confere");
    }

    void chavePublica_data()
    {
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QByteArray>("chave"); // empty: refused
        // The two accepted rows spell the same 32 bytes in small and capital letters.
        const QByteArray chave = QByteArray::fromHex("3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c");
        QTest::newRow("small letters") << u"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c"_s << chave;
        QTest::newRow("capitals") << u"3D4017C3E843895A92B70AA74D1B7EBC9C982CCF2EC4968CC0CD55F12AF4660C"_s << chave;
        // One digit short: an odd count cannot give whole bytes.
        QTest::newRow("63 digits") << u"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660"_s << QByteArray();
        QTest::newRow("not hex") << u"3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660g"_s << QByteArray();
        // With the blank the text is again 64 characters long, so a check of its length alone
        // would let it through.
        QTest::newRow("blank inside") << u"3d4017c3e843895a92b70aa74d1b7ebc 9c982ccf2ec4968cc0cd55f12af4660"_s << QByteArray();
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("placeholder") << QString(64, u'0') << QByteArray();
    }
    void chavePublica()
    {
        QFETCH(QString, hex);
        QFETCH(QByteArray, chave);
        // Both directions are checked: a key that is returned must equal the expected one, and an
        // exception passes only for a row that expects no key.
        try {
            QCOMPARE(ChavePublicaDeAtualizacao(hex), chave);
        } catch (const ErroPlataforma &erro) {
            QVERIFY2(chave.isEmpty(), qPrintable(erro.Mensagem()));
        }
    }

    // A download that must not be run: the user is told why, and nothing is
    // left that a later step could start.
    void falhasDoDownload_data()
    {
        QByteArray umByteTrocado = m_publicado;
        // Changes one bit and keeps the length, so nothing but the signature can tell this file
        // from the real one.
        umByteTrocado[1000000] = char(umByteTrocado[1000000] ^ 0x40);
        const QString apagado = u"; o arquivo baixado foi apagado"_s;
        QTest::addColumn<QByteArray>("servido");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("assinatura");
        QTest::addColumn<int>("statusDaAssinatura");
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<bool>("novoFica"); // "novo.upd" keeps the answer's body
        QTest::newRow("one byte changed") << umByteTrocado << 200 << m_assinatura << 200
                                          << u"a assinatura não confere com o arquivo baixado, que foi apagado"_s << false;
        QTest::newRow("another key") << m_publicado << 200 << m_outrasChaves.Assinar(m_publicado) << 200
                                     << u"a assinatura não confere com o arquivo baixado, que foi apagado"_s << false;
        QTest::newRow("63-byte signature") << m_publicado << 200 << m_assinatura.left(63) << 200
                                           << u"a assinatura da nova versão tem 63 bytes em vez de 64"_s + apagado << false;
        // The first 64 bytes are the valid signature, so a check that ignored what follows them
        // would accept it.
        QTest::newRow("65-byte signature") << m_publicado << 200 << m_assinatura + 'x' << 200
                                           << u"a assinatura da nova versão tem 65 bytes em vez de 64"_s + apagado << false;
        // The signature is still asked for here, because the answer was a 200; the file is refused
        // afterwards for being empty.
        QTest::newRow("empty file") << QByteArray() << 200 << m_assinatura << 200 << u"o arquivo baixado está vazio; ele foi apagado"_s
                                    << false;
        // The status is looked at before the size: the answer's body has 16 bytes, yet the message
        // speaks of the 404 and not of a wrong length.
        QTest::newRow("signature 404") << m_publicado << 200 << QByteArray("<html>404</html>") << 404
                                       << u"o servidor não tem a assinatura da nova versão (código HTTP 404)"_s + apagado << false;
        // An error answer for the executable stops the update before the signature is asked for,
        // and its body stays in novo.upd, unlike the refused downloads above.
        QTest::newRow("executable 404") << QByteArray("<html>não encontrado</html>") << 404 << m_assinatura << 200
                                        << u"o servidor respondeu ao download com o código HTTP 404"_s << true;
        QTest::newRow("executable 503") << QByteArray("manutenção") << 503 << m_assinatura << 200
                                        << u"o servidor respondeu ao download com o código HTTP 503"_s << true;
    }
    void falhasDoDownload()
    {
        QFETCH(QByteArray, servido);
        QFETCH(int, status);
        QFETCH(QByteArray, assinatura);
        QFETCH(int, statusDaAssinatura);
        QFETCH(QString, motivo);
        QFETCH(bool, novoFica);
        const auto programa = AbrirPrograma();
        Publicar(servido, assinatura, status, statusDaAssinatura);

        QVERIFY(programa->AtualizarEContinuar());
        // Comparing the whole list also shows that there was exactly one box.
        QCOMPARE(programa->dialogs.Textos(), QStringList{Prefixo + motivo});
        QCOMPARE(QFile::exists(programa->Arquivo(u"novo.upd"_s)), novoFica);
        if (novoFica)
            QCOMPARE(Ler(programa->Arquivo(u"novo.upd"_s)), servido);
        // With no script there is nothing that could put novo.upd in the program's place.
        QVERIFY(!QFile::exists(programa->Arquivo(NomeDoScript)));
        QCOMPARE(Ler(programa->Arquivo(u"Tavolune"_s)), QByteArray("programa antigo"));
        QStringList esperados{u"/tavolune/down/Tavolune.exe"_s};
        // The signature is requested after a 200 for the executable and not otherwise.
        if (status == 200)
            esperados.append(u"/tavolune/down/Tavolune.exe.sig"_s);
        QCOMPARE(CaminhosPedidos(), esperados);
    }

    // Stopped before the download: nothing is fetched or written.
    void chaveRecusada_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("placeholder") << QString(64, u'0')
                                     << u"esta cópia do programa foi compilada sem a chave pública das atualizações, "
                                        u"por isso não pode conferir nenhuma"_s;
        QTest::newRow("malformed") << u"abc"_s
                                   << u"a chave pública das atualizações (TAVOLUNE_UPDATE_PUBLIC_KEY) não tem 64 dígitos "
                                      u"hexadecimais"_s;
    }
    void chaveRecusada()
    {
        QFETCH(QString, chave);
        QFETCH(QString, motivo);
        const auto programa = AbrirPrograma(chave);
        // The update on offer is valid, so the key is the one thing left that can stop it.
        Publicar(m_publicado, m_assinatura);

        QVERIFY(programa->AtualizarEContinuar());
        QCOMPARE(programa->dialogs.Textos(), QStringList{Prefixo + motivo});
        // An empty list of requests shows that the key is examined before the network is used.
        QCOMPARE(CaminhosPedidos(), QStringList());
        QVERIFY(!QFile::exists(programa->Arquivo(u"novo.upd"_s)));
    }

    void pastaSemEscrita_data()
    {
        QTest::addColumn<bool>("pastaExiste");
        // The two rows make novo.upd impossible to create without relying on permissions, which an
        // administrator's account could override.
        QTest::newRow("folder gone") << false;
        QTest::newRow("novo.upd is a folder") << true;
    }
    void pastaSemEscrita()
    {
        QFETCH(bool, pastaExiste);
        const auto programa = AbrirPrograma();
        Publicar(m_publicado, m_assinatura);
        if (pastaExiste)
            QVERIFY(QDir().mkpath(programa->Arquivo(u"novo.upd"_s)));
        else
            QVERIFY(QDir(programa->pasta).removeRecursively());

        QVERIFY(programa->AtualizarEContinuar());
        QCOMPARE(programa->dialogs.Textos().size(), 1);
        // Only the start of the message is compared, since the reason after the path is worded by
        // the system.
        QVERIFY2(programa->dialogs.Textos().first().startsWith(Prefixo + u"Não foi possível criar o arquivo "_s
                                                               + QDir::toNativeSeparators(programa->Arquivo(u"novo.upd"_s)) + u": "_s),
                 qPrintable(programa->dialogs.Textos().first()));
        // The file is created before the first request, so a folder that cannot be written to
        // costs no download.
        QCOMPARE(CaminhosPedidos(), QStringList());
        QVERIFY(!QFile::exists(programa->Arquivo(NomeDoScript)));
    }

    void scriptNaoGravado()
    {
        const auto programa = AbrirPrograma();
        const QByteArray antigo = ExecutavelComVersao(0x00010000, 0);
        Gravar(programa->Arquivo(u"Tavolune"_s), antigo);
        QVERIFY(QFile::setPermissions(programa->Arquivo(u"Tavolune"_s), ModoDoPrograma));
        Publicar(m_publicado, m_assinatura);
        // A folder with the script's name makes the writing fail at the last step, when download
        // and checks are done.
        QVERIFY(QDir().mkpath(programa->Arquivo(NomeDoScript)));

        QVERIFY(programa->AtualizarEContinuar());
        QCOMPARE(programa->dialogs.Textos().size(), 1);
        QVERIFY2(programa->dialogs.Textos().first().startsWith(Prefixo + u"Não foi possível gravar o arquivo "_s
                                                               + QDir::toNativeSeparators(programa->Arquivo(NomeDoScript)) + u": "_s),
                 qPrintable(programa->dialogs.Textos().first()));
        QCOMPARE(Ler(programa->Arquivo(u"novo.upd"_s)), m_publicado); // complete and checked
        // The signature stays beside the file, which lets the next start check novo.upd again
        // before it speaks of it.
        QCOMPARE(Ler(programa->Arquivo(u"novo.upd.sig"_s)), m_assinatura);
#ifndef _WIN32
        // Given before the script runs, so the swap needs no change of mode afterwards.
        QCOMPARE(QFile::permissions(programa->Arquivo(u"novo.upd"_s)) & ModoTodo, ModoDoPrograma);
#endif
        QVERIFY(QFileInfo(programa->Arquivo(NomeDoScript)).isDir());
        QCOMPARE(Ler(programa->Arquivo(u"Tavolune"_s)), antigo);
    }

    // A start that finds an update beside it, which its script could not put
    // in place: said once when it is still the signed, newer build; any
    // other such file goes without a word. Nothing of it is left either way.
    void atualizacaoNaoInstalada_data()
    {
        QByteArray umByteTrocado = m_publicado;
        umByteTrocado[1000000] = char(umByteTrocado[1000000] ^ 0x40);
        const QByteArray igual = ExecutavelComVersao(0x00020003, 0);
        const QByteArray velha = ExecutavelComVersao(0x00020002, 0x00090009);
        // Marks a file that is not written at all, since an empty array already means an empty
        // file, which has its own row.
        const QByteArray ausente = "(ausente)";
        QTest::addColumn<QByteArray>("novo");       // "(ausente)": no such file
        QTest::addColumn<QByteArray>("assinatura"); // likewise
        QTest::addColumn<QStringList>("textos");
        QTest::newRow("signed and newer") << m_publicado << m_assinatura << QStringList{AvisoNaoInstalada(VersaoNova, u"2.3.0.0"_s)};
        QTest::newRow("no signature beside it") << m_publicado << ausente << QStringList();
        QTest::newRow("another key's signature") << m_publicado << m_outrasChaves.Assinar(m_publicado) << QStringList();
        QTest::newRow("one byte changed") << umByteTrocado << m_assinatura << QStringList();
        QTest::newRow("63-byte signature") << m_publicado << m_assinatura.left(63) << QStringList();
        QTest::newRow("signed, same version") << igual << m_chaves.Assinar(igual) << QStringList();
        QTest::newRow("signed, older") << velha << m_chaves.Assinar(velha) << QStringList();
        // The signature of empty data is valid, so this row shows that an empty file is passed
        // over in silence even when signed.
        QTest::newRow("signed, empty") << QByteArray() << m_chaves.Assinar({}) << QStringList();
        // A swap renames novo.upd but leaves its signature behind; the next start clears it away.
        QTest::newRow("only a signature, after a swap that worked") << ausente << m_assinatura << QStringList();
        QTest::newRow("nothing") << ausente << ausente << QStringList();
    }
    void atualizacaoNaoInstalada()
    {
        QFETCH(QByteArray, novo);
        QFETCH(QByteArray, assinatura);
        QFETCH(QStringList, textos);
        const auto programa = AbrirPrograma();
        const QByteArray antigo = ExecutavelComVersao(0x00020003, 0);
        Gravar(programa->Arquivo(u"Tavolune"_s), antigo);
        if (novo != "(ausente)")
            Gravar(programa->Arquivo(u"novo.upd"_s), novo);
        if (assinatura != "(ausente)")
            Gravar(programa->Arquivo(u"novo.upd.sig"_s), assinatura);
        // Does what a start of the program does about a leftover update; called twice to play two
        // starts in a row.
        const auto iniciar = [&] { AvisarAtualizacaoNaoInstalada(programa->dialogs, programa->configuracao); };

        iniciar();
        QCOMPARE(programa->dialogs.Textos(), textos);
        // Hidden files are listed too, so a leftover under a hidden name would be noticed.
        QCOMPARE(QDir(programa->pasta).entryList(QDir::Files | QDir::Hidden), QStringList{u"Tavolune"_s});
        QCOMPARE(Ler(programa->Arquivo(u"Tavolune"_s)), antigo);
        iniciar(); // the next start: nothing more
        // The recorded boxes add up, so the same list as before means that the second start showed
        // none.
        QCOMPARE(programa->dialogs.Textos(), textos);
    }

    // Only a newer build goes on: the four numbers in order, each in full.
    void recusarSeNaoForMaisNova_data()
    {
        QTest::addColumn<QString>("baixada");
        QTest::addColumn<QString>("atual");
        QTest::addColumn<QString>("motivo"); // empty: accepted
        const QString velha = u"a versão baixada (%1) não é mais nova que a atual (%2); o arquivo baixado foi apagado"_s;
        const QString ilegivel = u"não foi possível ler a versão do arquivo baixado; ele foi apagado"_s;
        QTest::newRow("newer in the last number") << u"1.0.0.1"_s << u"1.0.0.0"_s << QString();
        // The first half decides, 0x00020000 against 0x0001FFFF, and the second half is not looked
        // at.
        QTest::newRow("newer in the first, the others lower") << u"2.0.0.0"_s << u"1.65535.65535.65535"_s << QString();
        // In the second half 0x00010000 is above 0x0000FFFF: the third number weighs more than any
        // fourth.
        QTest::newRow("newer in the third, past 65535") << u"1.0.1.0"_s << u"1.0.0.65535"_s << QString();
        QTest::newRow("equal") << u"2.3.0.0"_s << u"2.3.0.0"_s << velha.arg(u"2.3.0.0"_s, u"2.3.0.0"_s);
        QTest::newRow("older in the last number") << u"2.3.0.0"_s << u"2.3.0.1"_s << velha.arg(u"2.3.0.0"_s, u"2.3.0.1"_s);
        // 2.2 is below 2.3, so the higher 9.9 that follows must not count.
        QTest::newRow("older in the second, the others higher") << u"2.2.9.9"_s << u"2.3.0.0"_s << velha.arg(u"2.2.9.9"_s, u"2.3.0.0"_s);
        QTest::newRow("older in the first, the others higher")
            << u"1.65535.65535.65535"_s << u"2.0.0.0"_s << velha.arg(u"1.65535.65535.65535"_s, u"2.0.0.0"_s);
        QTest::newRow("downloaded without a block") << u"sem bloco"_s << u"1.0.0.0"_s << ilegivel;
        QTest::newRow("downloaded block unreadable") << u"ilegível"_s << u"1.0.0.0"_s << ilegivel;
        // If the running version is unknown, nothing shows that the download is newer, so it is
        // refused rather than accepted.
        QTest::newRow("running without a block")
            << u"9.8.7.6"_s << u"sem bloco"_s
            << u"não foi possível ler a versão atual do programa para compará-la com a baixada (9.8.7.6); "
               u"o arquivo baixado foi apagado"_s;
        QTest::newRow("running block unreadable")
            << u"9.8.7.6"_s << u"ilegível"_s
            << u"não foi possível ler a versão atual do programa para compará-la com a baixada (9.8.7.6); "
               u"o arquivo baixado foi apagado"_s;
    }
    void recusarSeNaoForMaisNova()
    {
        QFETCH(QString, baixada);
        QFETCH(QString, atual);
        QFETCH(QString, motivo);
        // Returning without an exception means accepted, which suits only an empty motivo; a
        // refusal must carry the exact message.
        try {
            RecusarSeNaoForMaisNova(Versao(baixada), Versao(atual));
            QVERIFY2(motivo.isEmpty(), "accepted");
        } catch (const ErroPlataforma &erro) {
            QCOMPARE(erro.Mensagem(), motivo);
        }
    }

    // A build signed by the maker that is not newer than the running one, or
    // whose version cannot be read from the file as stored: refused after the
    // signature held, deleted, and no script written.
    void versaoNaoMaisNovaRecusada_data()
    {
        const QString velha = u"a versão baixada (%1) não é mais nova que a atual (2.3.0.0); o arquivo baixado foi apagado"_s;
        const QString ilegivel = u"não foi possível ler a versão do arquivo baixado; ele foi apagado"_s;
        QTest::addColumn<QByteArray>("servido");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("older") << ExecutavelComVersao(0x00020002, 0x00090009) << velha.arg(u"2.2.9.9"_s);
        QTest::newRow("equal") << ExecutavelComVersao(0x00020003, 0) << velha.arg(u"2.3.0.0"_s);
        // Generated bytes with no version block, signed like the others, so the signature passes
        // and the version check refuses them.
        QTest::newRow("no version") << ConteudoGerado(0, 200000) << ilegivel;
#ifdef _WIN32
        QTest::newRow("version cut off") << ExecutavelComVersao(0x00090000, 0, 40) << ilegivel;
#else
        QTest::newRow("version cut off") << ExecutavelComVersao(0x00090000, 0).left(4 + 5000 + 40) << ilegivel;
#endif
    }
    void versaoNaoMaisNovaRecusada()
    {
        QFETCH(QByteArray, servido);
        QFETCH(QString, motivo);
        // An empty array from the helper would be refused as an empty file, and the row would not
        // test what it names.
        QVERIFY(!servido.isEmpty());
        const auto programa = AbrirPrograma();
        const QByteArray antigo = ExecutavelComVersao(0x00020003, 0);
        Gravar(programa->Arquivo(u"Tavolune"_s), antigo);
        // Signed exactly as served, cut files included, so the refusal has to come from the
        // version.
        Publicar(servido, m_chaves.Assinar(servido));

        QVERIFY(programa->AtualizarEContinuar());
        QCOMPARE(programa->dialogs.Textos(), QStringList{Prefixo + motivo});
        QCOMPARE(QDir(programa->pasta).entryList(QDir::Files | QDir::Hidden), QStringList{u"Tavolune"_s});
        QCOMPARE(Ler(programa->Arquivo(u"Tavolune"_s)), antigo);
        // Both requests were made, so the file was refused after its signature had been fetched.
        QCOMPARE(CaminhosPedidos(), (QStringList{u"/tavolune/down/Tavolune.exe"_s, u"/tavolune/down/Tavolune.exe.sig"_s}));
    }

    void conexaoCortada()
    {
        const auto programa = AbrirPrograma();
        Rota cortada = RotaCom("application/octet-stream", m_publicado);
        // The connection ends after 100000 bytes of a file of more than 3 MB.
        cortada.cortarEm = 100000;
        m_host.Definir("/tavolune/down/Tavolune.exe", cortada);

        QVERIFY(programa->AtualizarEContinuar());
        QCOMPARE(programa->dialogs.Textos().size(), 1);
        QVERIFY2(programa->dialogs.Textos().first().startsWith(Prefixo), qPrintable(programa->dialogs.Textos().first()));
        // The reason depends on the network library, so the test asks only that there is one after
        // the prefix.
        QVERIFY(programa->dialogs.Textos().first().size() > Prefixo.size());
        // A part of the file never takes its name, and its temporary file goes.
        QCOMPARE(QDir(programa->pasta).entryList(QDir::Files | QDir::NoDotAndDotDot).filter(u"novo.upd"_s), QStringList());
        QCOMPARE(CaminhosPedidos(), QStringList{u"/tavolune/down/Tavolune.exe"_s});
        QVERIFY(!QFile::exists(programa->Arquivo(NomeDoScript)));
    }

    void segundaTentativaRefazTudo()
    {
        const auto programa = AbrirPrograma();
        Publicar("uma resposta de erro bem longa", m_assinatura, 500);
        QVERIFY(programa->AtualizarEContinuar());
        // The second answer is shorter than the first: writing over the old file without emptying
        // it would leave the first answer's tail after "curta".
        Publicar("curta", m_assinatura, 502);
        QVERIFY(programa->AtualizarEContinuar());
        QCOMPARE(programa->dialogs.Textos(),
                 (QStringList{Prefixo + u"o servidor respondeu ao download com o código HTTP 500"_s,
                              Prefixo + u"o servidor respondeu ao download com o código HTTP 502"_s}));
        QCOMPARE(Ler(programa->Arquivo(u"novo.upd"_s)), QByteArray("curta")); // created anew, not written over
        // The same path twice: the second attempt asks the server again.
        QCOMPARE(CaminhosPedidos(), QStringList(2, u"/tavolune/down/Tavolune.exe"_s));
        for (const Pedido &pedido : m_host.Pedidos())
            QCOMPARE(pedido.Cabecalho("user-agent"), QByteArray("Embarcadero URI Client/1.0"));
    }

    // The attempts of one run share a client: a later one sends what an
    // earlier answer set, and a new run starts without it.
    void tentativasCompartilhamCookies()
    {
        const auto programa = AbrirPrograma();
        // The cookie comes with an error answer, and it must be kept even though that attempt
        // failed.
        Rota comCookie = RotaCom("text/plain", "manutenção", 503);
        comCookie.cabecalhos.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("sessao=abc; Path=/")));
        m_host.Definir("/tavolune/down/Tavolune.exe", comCookie);
        // Gives one entry per request, empty where no cookie was sent, so the position shows which
        // attempt sent it.
        const auto cookies = [this] {
            QList<QByteArray> enviados;
            for (const Pedido &pedido : m_host.Pedidos())
                enviados.append(pedido.Cabecalho("cookie"));
            return enviados;
        };
        QVERIFY(programa->AtualizarEContinuar());
        QVERIFY(programa->AtualizarEContinuar());
        QCOMPARE(cookies(), (QList<QByteArray>{"", "sessao=abc"}));
        // A new program has its own session, and opening it clears the host's log, so the single
        // entry below belongs to it.
        const auto outra = AbrirPrograma();
        QVERIFY(outra->AtualizarEContinuar());
        QCOMPARE(cookies(), QList<QByteArray>{""});
    }

    // The program started with a signed, newer novo.upd beside it, left by a
    // script that could not put it in place: its window's start says so once
    // and removes it; the next start says nothing.
    void inicioComAtualizacaoNaoInstalada()
    {
        QTemporaryDir raiz;
        const QString dir = raiz.filePath(u"pasta com espaço"_s) + u'/';
        QVERIFY(QDir().mkpath(dir));
        const QString programa = dir + u"Tavolune.exe"_s;
        // A copy in a folder of its own, so the files the program adds or removes do not touch the
        // build.
        QVERIFY(QFile::copy(QStringLiteral(TAVOLUNE_ROTEIRIZADO), programa));
        // The same program with another version, so novo.upd passes as a newer build; it is signed
        // after the change.
        const QByteArray novo = ComVersao(Ler(programa), 0x00090008, 0x00070006);
        QVERIFY(!novo.isEmpty());
        Gravar(dir + u"novo.upd"_s, novo);
        Gravar(dir + u"novo.upd.sig"_s, m_chaves.Assinar(novo));
        // The server announces the running version: no notice, so the program ends at once (4).
        m_host.Definir("/tavolune/versao.json", RotaCom("application/json", "{\"versao\":\"" TAVOLUNE_VERSAO "\"}"));

        QTemporaryDir trava;
        const QProcessEnvironment ambiente = AmbienteDoPrograma(QString::fromLatin1(m_chaves.publica.toHex()), trava.path());
        const QString aviso = u"[caixa] "_s + AvisoNaoInstalada(VersaoNova, QStringLiteral(TAVOLUNE_VERSAO));
        // Two starts in the same folder: the first must show the notice once, the second not at
        // all.
        for (const int vezesDoAviso : {1, 0}) {
            QProcess processo;
            processo.setProcessEnvironment(ambiente);
            processo.setWorkingDirectory(dir);
            processo.setProcessChannelMode(QProcess::MergedChannels);
            processo.start(programa, {});
            QVERIFY(processo.waitForFinished(EsperaGenerosaMs));
            const QString saida = QString::fromUtf8(processo.readAll());
            // Code 4 says that the window opened and the menu item was not enabled, so the notice
            // did not come from an attempt to update.
            QVERIFY2(processo.exitStatus() == QProcess::NormalExit && processo.exitCode() == 4, qPrintable(saida));
            QVERIFY2(saida.count(aviso) == vezesDoAviso, qPrintable(saida));
            QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{u"Tavolune.exe"_s});
        }
    }

#ifndef _WIN32
    // The whole update as a user sees it: a program with the build's version
    // is started, announces the new one, is clicked, ends, and a few seconds
    // later the signed build with the new version runs under the old name.
    void substituiOProgramaEmExecucao_data()
    {
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("outraPastaAtual");
        QTest::newRow("plain") << u"programa"_s << u"Tavolune"_s << false;
        QTest::newRow("blanks") << u"pasta com espaços"_s << u"Meu Tavolune"_s << false;
        // The current folder is then the parent, so the update must find its files through the
        // program's own path.
        QTest::newRow("started from another folder") << u"programa"_s << u"Tavolune"_s << true;
    }
    void substituiOProgramaEmExecucao()
    {
        QFETCH(QString, pasta);
        QFETCH(QString, nome);
        QFETCH(bool, outraPastaAtual);
        QTemporaryDir raiz;
        const QString dir = raiz.filePath(pasta) + u'/';
        const QString programa = dir + nome;
        QVERIFY(QDir().mkpath(dir));
        QVERIFY(QFile::copy(QStringLiteral(TAVOLUNE_ROTEIRIZADO), programa));
        QVERIFY(QFile::setPermissions(programa, ModoDoPrograma));
        // Makes sure that the copy starts with the build's version and that it can be read,
        // without which the later change of version would prove nothing.
        QCOMPARE(ObterVersaoAtual(programa), QStringLiteral(TAVOLUNE_VERSAO));
        // The order matters: first the script must be gone, as it could still start the program
        // after the kill; then the processes are killed, and last the guard waits until none is
        // left.
        const auto encerrar = qScopeGuard([&] {
            // Also after a failure: a script that runs starts the program, which must not outlive the test.
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(dir + u"atualizar.sh"_s), EsperaGenerosaMs);
            for (const qint64 id : ProcessosDe(programa))
                ::kill(pid_t(id), SIGKILL);
            QTRY_VERIFY_WITH_TIMEOUT(ProcessosDe(programa).isEmpty(), EsperaGenerosaMs);
        });

        // Signed the way the maker does it, with the commands the README gives.
        const QString assinar = raiz.filePath(u"assinar"_s);
        QVERIFY(QDir().mkpath(assinar));
        // The new build comes from the normal executable and not the scripted one, so once started
        // it stays open until the guard ends it.
        const QByteArray versaoB = ComVersao(Ler(QStringLiteral(TAVOLUNE_EXECUTAVEL)), 0x00090008, 0x00070006);
        QVERIFY(!versaoB.isEmpty());
        Gravar(assinar + u"/Tavolune.exe"_s, versaoB);
        QProcess openssl;
        openssl.setWorkingDirectory(assinar);
        // The DER form of an Ed25519 public key ends with its 32 raw bytes; tail takes them, and
        // od and tr turn them into the 64 digits without blanks that the program expects.
        openssl.start(u"/bin/sh"_s, {u"-c"_s, uR"(set -e
openssl genpkey -algorithm ed25519 -out tavolune-atualizacao.pem
openssl pkey -in tavolune-atualizacao.pem -pubout -outform DER | tail -c 32 | od -An -v -tx1 | tr -d ' \n' > chave-publica.txt
openssl pkeyutl -sign -rawin -inkey tavolune-atualizacao.pem -in Tavolune.exe -out Tavolune.exe.sig)"_s});
        QVERIFY(openssl.waitForFinished(EsperaGenerosaMs));
        QVERIFY2(openssl.exitCode() == 0, openssl.readAllStandardError().constData());
        // This test does not go through AbrirPrograma, so it clears the log itself; the count of
        // version requests below would otherwise include earlier tests.
        m_host.LimparPedidos();
        m_host.Definir("/tavolune/versao.json", RotaCom("application/json", "{\"versao\":\"" + VersaoNova.toLatin1() + "\"}"));
        Publicar(versaoB, Ler(assinar + u"/Tavolune.exe.sig"_s));

        QTemporaryDir trava;
        const QProcessEnvironment ambiente = AmbienteDoPrograma(QString::fromLatin1(Ler(assinar + u"/chave-publica.txt"_s)), trava.path());
        QProcess processo;
        processo.setProcessEnvironment(ambiente);
        processo.setWorkingDirectory(outraPastaAtual ? raiz.path() : dir);
        processo.setProcessChannelMode(QProcess::MergedChannels);
        processo.start(programa, {});
        QVERIFY(processo.waitForFinished(EsperaGenerosaMs));
        const QString saida = QString::fromUtf8(processo.readAll());
        // Code 0 means that the click led the program to end itself; the scripted program gives 2
        // if it goes on running.
        QVERIFY2(processo.exitStatus() == QProcess::NormalExit && processo.exitCode() == 0, qPrintable(saida));
        QVERIFY2(saida.contains(u"Versão disponível: "_s + VersaoNova), qPrintable(saida));
        QVERIFY2(!saida.contains(Prefixo) && !saida.contains(u"Erro ao iniciar o processo."_s), qPrintable(saida));

        // Exactly one process must run the file now at this path: the old one has ended, and the
        // script has started the new one once.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(dir + u"atualizar.sh"_s) && ProcessosDe(programa).size() == 1, EsperaGenerosaMs);
        QCOMPARE(ObterVersaoAtual(programa), VersaoNova);
        QCOMPARE(Ler(programa), versaoB);
        QVERIFY(!QFile::exists(dir + u"novo.upd"_s));
        // The new version makes its own start-up check.
        QTRY_COMPARE_WITH_TIMEOUT(CaminhosPedidos().count(u"/tavolune/versao.json"_s), 2, EsperaGenerosaMs);
        // Ended through the quit request: the window's close handling, which stores the theme, did not run.
        QVERIFY(!QFile::exists(dir + u"Tavolune.ini"_s));
        // The script does not remove novo.upd.sig, so a folder with the program alone shows that
        // the new version cleaned up when it started.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{nome});
        QCOMPARE(QFile::permissions(programa) & ModoTodo, ModoDoPrograma);
    }
#endif
};

// Runs with a QCoreApplication: the tests need an event loop but no display, and the windows
// belong to the processes they start.
QTEST_GUILESS_MAIN(TesteAutoAtualizacao)
#include "tst_autoatualizacao.moc"
