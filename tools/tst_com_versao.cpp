/*
 * Runs the built com-versao as a separate process on small files made by ExecutavelComVersao and
 * judges it by its exit code and the files it leaves. One test reads the written version back with
 * LerVersaoDoArquivo, the reader the program itself uses; the other feeds it bad input row by row
 * and expects no output file.
 */
#include "platform/os/VersaoArquivo.h"
#include "tests/support/ExecutavelComVersao.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// com-versao as the scripts run it; its exit code, or -1 when it did not end normally.
int ComVersao(const QString &entrada, const QString &saida, const QString &versao)
{
    QProcess processo;
    processo.start(QStringLiteral(TAVOLUNE_COM_VERSAO), {entrada, saida, versao});
    // waitForFinished(-1) waits without a time limit and also returns false when the process never
    // started, so a missing tool gives -1.
    if (!processo.waitForFinished(-1) || processo.exitStatus() != QProcess::NormalExit)
        return -1;
    return processo.exitCode();
}

bool Gravar(const QString &caminho, const QByteArray &dados)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::WriteOnly) && arquivo.write(dados) == dados.size();
}

} // namespace

class TesteComVersao : public QObject
{
    Q_OBJECT

private slots:
    void escreveAVersaoQueOProgramaLe();
    void recusaSemEscrever_data();
    void recusaSemEscrever();
};

void TesteComVersao::escreveAVersaoQueOProgramaLe()
{
    QTemporaryDir pasta;
    const QString entrada = pasta.filePath(u"entrada.exe"_s);
    const QString saida = pasta.filePath(u"saida.exe"_s);
    const QByteArray original = ExecutavelComVersao(0x00010000, 0);
    QVERIFY(!original.isEmpty());
    QVERIFY(Gravar(entrada, original));
    QCOMPARE(ComVersao(entrada, saida, u"9.8.7.6"_s), 0);
    QCOMPARE(LerVersaoDoArquivo(saida), (VersaoDoArquivo{VersaoDoArquivo::Estado::Lida, 0x00090008, 0x00070006}));
    // The version is overwritten in place, so the size must not change.
    QCOMPARE(QFileInfo(saida).size(), original.size());
    QCOMPARE(LerVersaoDoArquivo(entrada), (VersaoDoArquivo{VersaoDoArquivo::Estado::Lida, 0x00010000, 0}));
}

void TesteComVersao::recusaSemEscrever_data()
{
    QTest::addColumn<QByteArray>("entrada");
    QTest::addColumn<QString>("versao");
    QTest::addColumn<int>("codigo");
    // The rows that use this input differ only in the version text, so code 2 comes from the text;
    // code 1 is for a file without a block.
    const QByteArray comBloco = ExecutavelComVersao(0x00010000, 0);
    QTest::newRow("sem bloco de versão") << QByteArray("MZ e nada mais") << u"9.8.7.6"_s << 1;
    QTest::newRow("três números") << comBloco << u"9.8.7"_s << 2;
    // 65536 is one more than 16 bits can hold.
    QTest::newRow("número acima de 65535") << comBloco << u"9.8.7.65536"_s << 2;
    QTest::newRow("letras") << comBloco << u"9.8.7.x"_s << 2;
}

void TesteComVersao::recusaSemEscrever()
{
    QFETCH(QByteArray, entrada);
    QFETCH(QString, versao);
    QFETCH(int, codigo);
    QTemporaryDir pasta;
    QVERIFY(Gravar(pasta.filePath(u"entrada.exe"_s), entrada));
    const QString saida = pasta.filePath(u"saida.exe"_s);
    QCOMPARE(ComVersao(pasta.filePath(u"entrada.exe"_s), saida, versao), codigo);
    // The folder is new for each row, so a file found here could only come from the tool.
    QVERIFY(!QFile::exists(saida));
}

QTEST_GUILESS_MAIN(TesteComVersao)
#include "tst_com_versao.moc"
