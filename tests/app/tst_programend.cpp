#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "ProcessSignals.h"

#include <csignal>

// The real program: it starts on its own, and a termination request of the system ends it
// in order, with exit status 0, even though its screens refuse close requests.
class tst_ProgramEnd : public QObject {
    Q_OBJECT
private slots:
    void terminationEndsTheProgramWithStatusZero_data();
    void terminationEndsTheProgramWithStatusZero();
};

void tst_ProgramEnd::terminationEndsTheProgramWithStatusZero_data()
{
    // Milliseconds after the program has taken charge of the signal: before that moment (the
    // loading of the program and its libraries) the system's own default ends it.
    QTest::addColumn<int>("afterMs");
    QTest::newRow("while it starts") << 0;
    QTest::newRow("during the splash") << 500;
    QTest::newRow("on the introduction") << 3800;
}

void tst_ProgramEnd::terminationEndsTheProgramWithStatusZero()
{
    QFETCH(int, afterMs);
    QTemporaryDir data;
    QProcess program;
    program.setWorkingDirectory(data.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(ROZUVURURI_BINARY), {});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(program.processId(), SIGTERM), 60000);
    QTest::qWait(afterMs);
    QCOMPARE(program.state(), QProcess::Running);
    program.terminate();
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_ProgramEnd)
#include "tst_programend.moc"
