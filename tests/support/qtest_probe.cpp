// A Qt Test executable whose outcomes are known, for checking how run_qtest reports them.

#include <QtTest>

class Probe : public QObject {
    Q_OBJECT

    static void rows(const QStringList& tags)
    {
        QTest::addColumn<QString>("outcome");
        for (const QString& t : tags) {
            QTest::newRow(qPrintable(t)) << t.section(QLatin1Char(' '), 0, 0);
        }
    }
    static void run()
    {
        QFETCH(QString, outcome);
        if (outcome == QLatin1String("skip")) {
            QSKIP("this row skips");
        }
        QVERIFY2(outcome == QLatin1String("pass"), "this row fails");
    }

private slots:
    void passes() { QVERIFY(true); }
    void skips() { QSKIP("this function skips"); }
    void aRowSkipsTheOtherPasses_data() { rows({"skip", "pass"}); }
    void aRowSkipsTheOtherPasses() { run(); }
    void aRowSkipsTheOtherFails_data() { rows({"skip", "fail"}); }
    void aRowSkipsTheOtherFails() { run(); }
    // Qt Test exits with the number of failures: here the number CTest takes for a skip.
    void failsSeventySevenTimes_data()
    {
        QStringList tags;
        for (int i = 0; i < 77; ++i) {
            tags << QString("fail %1").arg(i);
        }
        rows(tags);
    }
    void failsSeventySevenTimes() { run(); }
};

QTEST_GUILESS_MAIN(Probe)
#include "qtest_probe.moc"
