/*
 * Takes GravacaoSegura through construction, Abrir, Escrever and Concluir once per data row and
 * compares the result with the row. A row joins a write mode, a state of the target and at most
 * one fault. The target is prepared first, in an order that depends on the fault, and scope guards
 * undo the fault so that the temporary folders can be removed. The final checks look at the
 * target, at the file outside and at the names left in the folder.
 */
#include "platform/Erro.h"
#include "platform/files/GravacaoSegura.h"
#include "tests/support/ArquivosDeTeste.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#endif

using namespace Qt::StringLiterals;

namespace {

const QByteArray Antigo = "o que o arquivo tinha";
// Its length of 5 matters: the total row announces 6 bytes, and the size limit row allows only 3.
const QByteArray Novo = "novo!";
const QByteArray DeFora = "um arquivo fora da pasta";

} // namespace

// A file written whole or not at all, for every mode, fault and state of
// the target: the outcome, what the target holds, and that no temporary
// stays and nothing outside the folder changes.
class TesteGravacaoSegura : public QObject
{
    Q_OBJECT

private slots:
    void gravacao_data()
    {
        using Modo = GravacaoSegura::Modo;
        QTest::addColumn<Modo>("modo");
        QTest::addColumn<QString>("alvo");  // ausente, arquivo, ligacao (to a file outside), pasta
        QTest::addColumn<QString>("falha"); // nenhuma, total, conferir, limite, semNovos (the folder takes no new file)
        QTest::addColumn<QString>("erro");  // how the error starts; empty when it is written
        QTest::addColumn<bool>("escrito");
        // The %1 stays open here, because the target's path is known only when the row runs;
        // gravacao fills it in.
        const QString criar = u"Não foi possível criar o arquivo %1: "_s;
        const QString gravar = u"Falha ao gravar %1: "_s;
        const Modo troca = Modo::SoPorTroca;
        const Modo direto = Modo::DiretoSeNaoHaTroca;
        QTest::newRow("a new file") << troca << u"ausente"_s << u"nenhuma"_s << QString() << true;
        QTest::newRow("replaces a file") << troca << u"arquivo"_s << u"nenhuma"_s << QString() << true;
        QTest::newRow("replaces a link, not what it points to") << troca << u"ligacao"_s << u"nenhuma"_s << QString() << true;
        QTest::newRow("a folder in its place") << troca << u"pasta"_s << u"nenhuma"_s << criar + u"existe uma pasta com esse nome"_s
                                               << false;
        QTest::newRow("fewer bytes than the total")
            << troca << u"arquivo"_s << u"total"_s << gravar + u"chegaram 5 bytes dos 6 do arquivo"_s << false;
        // The text is the check's own, with no prefix: an error thrown by the check reaches the
        // caller unchanged.
        QTest::newRow("refused by its check") << troca << u"arquivo"_s << u"conferir"_s << u"recusado"_s << false;
        QTest::newRow("past the file size limit")
            << troca << u"arquivo"_s << u"limite"_s << gravar + u"o arquivo passa do tamanho que o sistema permite"_s << false;
        // Only the prefix is compared, since the system's reason differs between a folder without
        // write permission and a file system without free inodes.
        QTest::newRow("no new file: only by replacing") << troca << u"arquivo"_s << u"semNovos"_s << criar << false;
        QTest::newRow("no new file: rewritten in place") << direto << u"arquivo"_s << u"semNovos"_s << QString() << true;
        // Rewriting in place through the link would change the file outside, so this is refused
        // even in the mode that allows direct writing.
        QTest::newRow("no new file: a link is not written through")
            << direto << u"ligacao"_s << u"semNovos"_s << criar + u"no lugar do arquivo há um atalho"_s << false;
        // The direct mode is allowed but a replacement is possible too; the row checks the result,
        // not which way was taken.
        QTest::newRow("rewritten in place, not needed") << direto << u"arquivo"_s << u"nenhuma"_s << QString() << true;
    }
    void gravacao()
    {
        QFETCH(GravacaoSegura::Modo, modo);
        QFETCH(QString, alvo);
        QFETCH(QString, falha);
        QFETCH(QString, erro);
        QFETCH(bool, escrito);
        QTemporaryDir raiz;
        QTemporaryDir fora;
        const QString externo = fora.filePath(u"externo"_s);
        Gravar(externo, DeFora);
        const QString pasta = raiz.filePath(u"pasta"_s);
        QVERIFY(QDir().mkpath(pasta));
        const QString destino = pasta + u"/Tavolune.ini"_s;
        if (alvo == u"ligacao"_s) {
            // Ligar returns a text when it fails and nothing when it succeeds. The trial link is
            // made outside the tested folder, so a system without links skips the row.
            if (const std::optional<QString> falhou = Ligar(externo, fora.filePath(u"sonda"_s), true))
                QSKIP(qPrintable(u"no symbolic link can be made here: "_s + *falhou));
            QFile::remove(fora.filePath(u"sonda"_s));
        }
        // The target as the row has it; false when it could not be made.
        const auto preparar = [&] {
            if (alvo == u"arquivo"_s) {
                QFile arquivo(destino);
                return arquivo.open(QIODevice::WriteOnly) && arquivo.write(Antigo) == Antigo.size();
            }
            if (alvo == u"ligacao"_s)
                return !Ligar(externo, destino, true);
            if (alvo == u"pasta"_s)
                return QDir().mkpath(destino);
            return true;
        };
        // Starts as a function that does nothing, so the guard can call it even when no fault was
        // set up. The guard is declared after the temporary folders and thus runs before they are
        // deleted.
        std::function<void()> desfazer = [] {};
        const auto fim = qScopeGuard([&] { desfazer(); });
        if (falha == u"semNovos"_s) {
#ifdef Q_OS_UNIX
            if (geteuid() == 0) {
                // Root creates files in any folder: a file system with no inode to spare forbids them.
                if (QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=1m,nr_inodes=2"_s, u"tmpfs"_s, pasta}) != 0)
                    QSKIP("no file system without room for new files can be mounted here");
                desfazer = [pasta] { QProcess::execute(u"umount"_s, {pasta}); };
                // The target is made after the mount, which would otherwise hide it. Of the two
                // inodes the root folder takes one and the target the other, leaving none for a
                // temporary file.
                QVERIFY(preparar());
            } else {
                // Here the order is the reverse: the target must exist before the folder loses its
                // write permission.
                QVERIFY(preparar());
                // A link is left out because setting permissions follows it and would change the
                // file outside.
                if (alvo == u"arquivo"_s)
                    QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                // Read and execute still let existing files be opened and rewritten, but no name
                // can be added, removed or replaced.
                QVERIFY(QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
                desfazer = [pasta] {
                    QFile::setPermissions(pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                };
            }
#else
            QSKIP("a folder that forbids new files is made with POSIX calls");
#endif
        } else {
            QVERIFY(preparar());
        }

        QString obtido;
        try {
            GravacaoSegura gravacao(destino, modo);
            gravacao.Abrir();
#ifdef Q_OS_UNIX
            rlimit antes{};
            if (falha == u"limite"_s) {
                // By default this signal ends the process; once it is ignored, the write past the
                // limit fails with an error that can be reported.
                signal(SIGXFSZ, SIG_IGN);
                getrlimit(RLIMIT_FSIZE, &antes);
                // Only the soft limit drops to 3 bytes. The hard limit is kept, so a process
                // without privileges can raise the soft one again.
                const rlimit limite{3, antes.rlim_max};
                setrlimit(RLIMIT_FSIZE, &limite);
            }
            // The guard sits inside the try block, so the old limit is back before the catch and
            // the checks below run.
            const auto restaurar = qScopeGuard([&] {
                if (falha == u"limite"_s)
                    setrlimit(RLIMIT_FSIZE, &antes);
            });
#else
            if (falha == u"limite"_s)
                QSKIP("the file size limit is a POSIX resource limit");
#endif
            gravacao.Escrever(Novo);
            // The second argument is the expected total: 6 in the total row, against 5 bytes
            // written. With -1 the size is not compared.
            gravacao.Concluir(
                [&](const QString &caminho) {
                    QCOMPARE(Ler(caminho), Novo); // what the check sees is what was written
                    if (falha == u"conferir"_s)
                        throw ErroPlataforma(u"recusado"_s);
                },
                falha == u"total"_s ? Novo.size() + 1 : -1);
        } catch (const ErroPlataforma &e) {
            obtido = e.Mensagem();
        }
        // A row without an error text requires that none was thrown; in the others the message
        // must start with the row's text, with the path filled in.
        QVERIFY2(erro.isEmpty() ? obtido.isEmpty() : obtido.startsWith(erro.arg(QDir::toNativeSeparators(destino))), qPrintable(obtido));
        QCOMPARE(Ler(externo), DeFora);
        const QFileInfo final(destino);
        if (escrito) {
            // isFile follows links, so isSymLink is asked as well, to prove that the link itself
            // was replaced.
            QVERIFY(final.isFile() && !final.isSymLink());
            QCOMPARE(Ler(destino), Novo);
        } else if (alvo == u"arquivo"_s) {
            QCOMPARE(Ler(destino), Antigo);
        } else if (alvo == u"ligacao"_s) {
            QVERIFY(final.isSymLink());
        } else if (alvo == u"pasta"_s) {
            QVERIFY(final.isDir());
        }
        // No temporary beside it.
        const QStringList deixados = QDir(pasta).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        // Hidden names are listed too, so a temporary file starting with a dot would show up here.
        QCOMPARE(deixados, alvo == u"ausente"_s && !escrito ? QStringList() : QStringList{u"Tavolune.ini"_s});
    }
};

QTEST_GUILESS_MAIN(TesteGravacaoSegura)
#include "tst_gravacaosegura.moc"
