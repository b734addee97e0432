#include "SoundFixtures.h"
#include "SoundServer.h"
#include "sound/AudioEngine.h"
#include "sound/MediaPlayer.h"

#include <QMutex>
#include <QTest>

#include <cstdlib>

using fixtures::SoundServer;

namespace {

sound::AudioEngine& engine()
{
    return sound::AudioEngine::instance();
}

// The sound engine's log, as it was written from any thread.
QMutex logged;
QStringList lines;
QtMessageHandler previousHandler = nullptr;
void keepLine(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    {
        QMutexLocker lock(&logged);
        lines << text;
    }
    previousHandler(type, context, text);
}
int timesLogged(const QString& part)
{
    QMutexLocker lock(&logged);
    return int(lines.filter(part).size());
}

constexpr int kRate = 44100;
// Some 87 % of a sine's frames lie above -20 dBFS at half of full scale: most of them arrive.
constexpr int loudEnough(double seconds)
{
    return int(seconds * kRate * 0.87 * 0.9);
}

} // namespace

// The engine in this process on a real sound server of the test's own (PulseAudio, or PipeWire
// with WirePlumber and its PulseAudio service, as ROZ_TEST_SOUND_SERVER says) that goes away,
// comes back, is replaced, suspends its sink or loses its session manager. The sink's monitor is
// recorded: the sound is heard again, whole, without the program being told anything.
class TestServerLost : public QObject {
    Q_OBJECT

private:
    SoundServer server_;
    SoundServer::Kind kind_ = SoundServer::Kind::PulseAudio;
    QTemporaryDir dir_;

    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

    void restartServer(SoundServer::Kind kind)
    {
        QString why;
        QVERIFY2(server_.start(kind, &why), qPrintable(why));
    }

    int sinkInputs() const
    {
        return int(server_.pactl({"list", "short", "sink-inputs"}).split('\n', Qt::SkipEmptyParts).size());
    }

    // Music is heard at the sink from now on.
    void musicIsHeard()
    {
        fixtures::MonitorRecorder recorder(server_);
        QVERIFY(recorder.start());
        QTRY_VERIFY_WITH_TIMEOUT(recorder.loudFrames() > loudEnough(0.2), 30000);
    }

    void suspend(bool on)
    {
        QVERIFY(server_.pactlDid({"suspend-sink", "out", on ? "1" : "0"}));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        kind_ = SoundServer::kindFromEnvironment();
        restartServer(kind_);
        server_.useInThisProcess();
        previousHandler = qInstallMessageHandler(keepLine);
        fixtures::writeWav(path("click.wav"), fixtures::sine(kRate * 3 / 10, 2, kRate, 440, 0.5f), 2, kRate);
        fixtures::writeWav(path("music.wav"), fixtures::sine(kRate * 60, 2, kRate, 330, 0.5f), 2, kRate);
        QVERIFY(engine().hasDevice());
    }

    void cleanupTestCase() { qInstallMessageHandler(previousHandler); }

    // Each case begins on a server that serves its sink, whatever the one before left.
    void init()
    {
        if (server_.kind() != kind_ || !server_.servesTheSink())
            restartServer(kind_);
    }

    // The server started anew while the output rested, or after the output was closed by a long
    // quiet: the first click after it sounds whole, on the new server.
    void theFirstClickAfterARestartIsWhole_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("the output resting") << false;
        QTest::newRow("the output closed") << true;
    }

    void theFirstClickAfterARestartIsWhole()
    {
        QFETCH(bool, closed);
        MediaPlayer sample;
        sample.setFileName(path("click.wav"));
        sample.Play();
        QTRY_COMPARE_WITH_TIMEOUT(sample.PlayState(), 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(engine().isResting(), 30000);
        if (closed)
            QTRY_VERIFY_WITH_TIMEOUT(!engine().hasDevice(), 60000);
        else
            QVERIFY(engine().hasDevice());

        restartServer(kind_);
        fixtures::MonitorRecorder recorder(server_);
        QVERIFY(recorder.start());
        sample.Play();
        QTRY_COMPARE_WITH_TIMEOUT(sample.PlayState(), 0, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.loudFrames() > loudEnough(0.3), 30000);
        QCOMPARE(timesLogged("sound goes on on a silent clock"), 0);
    }

    // No server at a play: the log says so once, however many plays find none, and the sound
    // comes with the server.
    void aFailedOpenIsLoggedOnce()
    {
        MediaPlayer sample;
        sample.setFileName(path("click.wav"));
        QTRY_VERIFY_WITH_TIMEOUT(!engine().hasDevice(), 60000); // closed after the last test's quiet
        server_.stop();
        for (int play = 0; play < 3; ++play) {
            sample.Play();
            QTRY_COMPARE_WITH_TIMEOUT(sample.PlayState(), 0, 30000);
            QTest::qWait(600); // past the least gap between two looks
        }
        QCOMPARE(timesLogged("no sound device could be opened"), 1);

        // Past the least gap between two looks, and the output at rest: the next play looks.
        QTRY_VERIFY_WITH_TIMEOUT(engine().isResting(), 30000);
        QTest::qWait(600);
        restartServer(kind_);
        fixtures::MonitorRecorder recorder(server_);
        QVERIFY(recorder.start());
        sample.Play();
        QTRY_VERIFY_WITH_TIMEOUT(recorder.loudFrames() > loudEnough(0.3), 30000);
        QCOMPARE(timesLogged("a sound device is there again"), 1);
    }

    // The sink suspended while music plays, as a desktop idles a device, for longer than the
    // engine waits for a device that takes no sound: the same stream takes the music back when
    // the sink returns (in its first period after it), and no second stream was opened meanwhile.
    void theMusicGoesOnAfterASuspend()
    {
        MediaPlayer music({0, -200});
        music.setFileName(path("music.wav"));
        music.Play();
        musicIsHeard();
        const std::uint32_t device = engine().deviceId();
        const int stalled = timesLogged("the sound device takes no sound");

        suspend(true);
        if (kind_ == SoundServer::Kind::PulseAudio) {
            QTRY_VERIFY_WITH_TIMEOUT(timesLogged("the sound device takes no sound") > stalled, 30000);
            QVERIFY(!engine().hasDevice());
        } else {
            // PipeWire's graph goes on driving the program's stream while the null sink rests.
            QTest::qWait(3000);
        }
        QCOMPARE(music.PlayState(), 2);
        suspend(false);
        QTRY_VERIFY_WITH_TIMEOUT(engine().hasDevice(), 30000);
        QCOMPARE(engine().deviceId(), device);
        QCOMPARE(sinkInputs(), 1);
        musicIsHeard();

        // Short suspends, many: the music goes on on the one stream.
        for (int times = 0; times < 50; ++times) {
            suspend(true);
            QTest::qWait(100);
            suspend(false);
        }
        QTRY_VERIFY_WITH_TIMEOUT(engine().hasDevice(), 30000);
        QCOMPARE(sinkInputs(), 1);
        musicIsHeard();
        music.Stop();
    }

    // The server replaced by the other kind while music plays (PulseAudio stopped and PipeWire
    // started, or the reverse), and back: the music is heard on each.
    void theServerReplaced()
    {
        if (std::system("command -v pulseaudio >/dev/null && command -v wireplumber >/dev/null") != 0)
            QSKIP("PulseAudio and PipeWire are not both installed here (Debian 13 has either)");
        MediaPlayer music({0, -200});
        music.setFileName(path("music.wav"));
        music.Play();
        musicIsHeard();
        const SoundServer::Kind other = kind_ == SoundServer::Kind::PipeWire ? SoundServer::Kind::PulseAudio
                                                                               : SoundServer::Kind::PipeWire;
        restartServer(other);
        musicIsHeard();
        restartServer(kind_);
        musicIsHeard();
        music.Stop();
    }

    // PipeWire's parts lost one by one while music plays: its PulseAudio service alone (the
    // program's own stream goes on); WirePlumber with PipeWire under it (no sink appears: the
    // silent clock, then the music when WirePlumber and a sink are back).
    void pipeWirePartsLost()
    {
        if (kind_ != SoundServer::Kind::PipeWire)
            QSKIP("PipeWire only");
        MediaPlayer music({0, -200});
        music.setFileName(path("music.wav"));
        music.Play();
        musicIsHeard();
        const std::uint32_t device = engine().deviceId();

        server_.stopPart(SoundServer::Part::PulseService);
        const std::uint64_t mixed = engine().mixer().framesMixed();
        QTRY_VERIFY_WITH_TIMEOUT(engine().mixer().framesMixed() > mixed + kRate, 30000);
        QCOMPARE(engine().deviceId(), device);
        QString why;
        QVERIFY2(server_.startPart(SoundServer::Part::PulseService, &why), qPrintable(why));

        server_.stopPart(SoundServer::Part::PulseService);
        server_.stopPart(SoundServer::Part::WirePlumber);
        server_.stopPart(SoundServer::Part::PipeWire);
        QVERIFY2(server_.startPart(SoundServer::Part::PipeWire, &why), qPrintable(why));
        QVERIFY2(server_.startPart(SoundServer::Part::PulseService, &why), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(!engine().hasDevice(), 30000);
        QTest::qWait(3000); // a few looks for a device, which find no sink
        QVERIFY(!engine().hasDevice());
        QCOMPARE(music.PlayState(), 2);
        QVERIFY2(server_.startPart(SoundServer::Part::WirePlumber, &why), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(server_.servesTheSink(), 30000);
        musicIsHeard();
        music.Stop();
    }
};

QTEST_GUILESS_MAIN(TestServerLost)
#include "tst_serverlost.moc"
