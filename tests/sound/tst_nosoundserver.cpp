#include "sound/AudioEngine.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

// No sound server, and nothing for SDL's fallback on ALSA to open either (this test's ALSA sees a
// configuration without devices): the program says so in one line of its own log, and nothing of
// the library's complaints reaches standard error.
class TestNoSoundServer : public QObject {
    Q_OBJECT

private slots:
    void oneCalmLine()
    {
        QTemporaryFile standardError;
        QVERIFY(standardError.open());
        std::fflush(stderr);
        const int saved = dup(STDERR_FILENO);
        QVERIFY(saved >= 0);
        QVERIFY(dup2(standardError.handle(), STDERR_FILENO) >= 0);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^no sound device \\(ALSA: .+\\): sound runs on a silent clock$"));
        const bool device = sound::AudioEngine::instance().hasDevice();
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);

        QVERIFY(!device);
        QFile written(standardError.fileName());
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray said = written.readAll();
        QVERIFY2(said.isEmpty(), said.constData());
    }
};

QTEST_GUILESS_MAIN(TestNoSoundServer)
#include "tst_nosoundserver.moc"
