#include "RitmoDaTransferencia.h"
#include "tests/support/RelogioManual.h"

#include <QtTest>

namespace {

using Chegadas = QList<QPair<qint64, qint64>>; // (counted time, body bytes)

// One byte every `passoMs`, from `desdeMs` until `ateMs`.
Chegadas Gotas(qint64 passoMs, qint64 desdeMs, qint64 ateMs)
{
    Chegadas gotas;
    for (qint64 quando = desdeMs; quando <= ateMs; quando += passoMs)
        gotas.append({quando, 1});
    return gotas;
}

} // namespace

class TesteRitmoDaTransferencia : public QObject
{
    Q_OBJECT

private slots:
    // Looked at on the manual clock at the check's own interval: the time of
    // the look that gives up, or -1 when none does until `ate`.
    void esgotaNoTrechoLento_data()
    {
        QTest::addColumn<int>("tempoLimiteMs");
        QTest::addColumn<Chegadas>("chegadas");
        QTest::addColumn<qint64>("ate");
        QTest::addColumn<qint64>("esgota");
        QTest::newRow("silence from the start: a whole stretch") << 60000 << Chegadas() << qint64(300000) << qint64(60000);
        QTest::newRow("one byte a second holds") << 60000 << Gotas(1000, 0, 300000) << qint64(300000) << qint64(-1);
        QTest::newRow("a little less does not") << 60000 << Gotas(1100, 0, 300000) << qint64(300000) << qint64(60000);
        // Caught within one look of the limit, wherever the silence began.
        QTest::newRow("a body, then silence") << 60000 << Chegadas{{10000, 1000}} << qint64(300000) << qint64(72000);
        // A burst buys no time past its own stretch.
        QTest::newRow("a burst, then a trickle")
            << 60000 << Chegadas{{1000, 10000}} + Gotas(2000, 2000, 300000) << qint64(300000) << qint64(63000);
        QTest::newRow("a limit under a second asks one byte") << 500 << Chegadas{{100, 1}} << qint64(5000) << qint64(625);
        QTest::newRow("two seconds ask two bytes") << 2000 << Chegadas{{500, 1}} << qint64(5000) << qint64(2000);
    }
    void esgotaNoTrechoLento()
    {
        QFETCH(int, tempoLimiteMs);
        QFETCH(Chegadas, chegadas);
        QFETCH(qint64, ate);
        QFETCH(qint64, esgota);
        RelogioManual relogio;
        RitmoDaTransferencia ritmo(tempoLimiteMs);
        qint64 esgotou = -1;
        const std::unique_ptr<Temporizador> olhadas = relogio.CriarTemporizador(ritmo.IntervaloMs(), [&] {
            if (esgotou < 0 && !ritmo.Olhar(relogio.AgoraMs()))
                esgotou = relogio.AgoraMs();
        });
        olhadas->Ligar();
        for (const auto &[quando, bytes] : chegadas) {
            relogio.Avancar(quando - relogio.AgoraMs()); // the look due at that moment comes first
            ritmo.Moveram(bytes);
        }
        relogio.Avancar(ate - relogio.AgoraMs());
        QCOMPARE(esgotou, esgota);
    }
};

QTEST_GUILESS_MAIN(TesteRitmoDaTransferencia)
#include "tst_ritmodatransferencia.moc"
