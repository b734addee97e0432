#include "SoundFixtures.h"
#include "sound/AudioEngine.h"
#include "sound/MediaPlayer.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Run with an audio driver that does not exist: the engine has no device from the start.
class TestNoDevice : public QObject {
    Q_OBJECT

private slots:
    void playersBehaveAsWithADevice()
    {
        QTemporaryDir dir;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^no sound device .*: sound runs on a silent clock$"));
        sound::AudioEngine& engine = sound::AudioEngine::instance();
        QVERIFY(!engine.hasDevice());

        const int rate = engine.mixer().sampleRate();
        const QString file = dir.filePath(QStringLiteral("tone.wav"));
        fixtures::writeWav(file, fixtures::sine(rate * 4 / 10, 2, rate, 440, 0.5f), 2, rate);
        MediaPlayer player;
        player.setFileName(file);

        engine.mixer().startCapture(rate);
        QElapsedTimer clock;
        clock.start();
        player.Play();
        QCOMPARE(player.PlayState(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(player.PlayState(), 0, 60000);
        // The silent clock runs in real time, never more than four periods ahead of it after a
        // stall: the tone took its own length, less those periods and the one it started in.
        const qint64 periodMs = 1000 * engine.periodFrames() / rate + 1;
        const qint64 least = 400 - 6 * periodMs;
        QVERIFY2(clock.elapsed() >= least, qPrintable(QStringLiteral("%1 ms, at least %2 ms").arg(clock.elapsed()).arg(least)));
        const std::vector<float> mixed = engine.mixer().takeCapture().stereo;
        QVERIFY(fixtures::peak(mixed.data(), mixed.size()) > 0.4f);

        // Quiet, the silent clock rests too.
        QTRY_VERIFY_WITH_TIMEOUT(engine.isResting(), 60000);
        const std::uint64_t frames = engine.mixer().framesMixed();
        QTest::qWait(300);
        QCOMPARE(engine.mixer().framesMixed(), frames);
        player.Play();
        QTRY_VERIFY(engine.mixer().framesMixed() > frames);
        QCOMPARE(player.PlayState(), 2);
    }
};

QTEST_GUILESS_MAIN(TestNoDevice)
#include "tst_nodevice.moc"
