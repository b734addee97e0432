#include "SoundFixtures.h"
#include "sound/AudioEngine.h"
#include "sound/MediaPlayer.h"

#include <QTemporaryDir>
#include <QTest>

#include <SDL.h>

using fixtures::MidiTrack;

namespace {

const char* const kGone = "the sound device is gone: sound goes on on a silent clock";
const char* const kBack = "a sound device is there again: sound plays on it";
const char* const kStalled = "the sound device takes no sound: sound goes on on a silent clock until it does";

sound::AudioEngine& engine()
{
    return sound::AudioEngine::instance();
}

bool deviceTakesTheMix()
{
    const std::uint64_t mixed = engine().mixer().framesMixed();
    return engine().hasDevice() && SDL_GetAudioDeviceStatus(engine().deviceId()) == SDL_AUDIO_PLAYING
        && QTest::qWaitFor([&] { return engine().mixer().framesMixed() > mixed; }, 60000);
}

} // namespace

// The sound device goes away while the program runs (the sound server quits or restarts, the
// headset is pulled out) and comes back. The players go on in time on the silent clock
// meanwhile, and the sound comes back by itself.
class TestDeviceLost : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(engine().hasDevice());
        const int rate = engine().mixer().sampleRate();
        fixtures::writeBytes(path("music.mid"),
                             fixtures::midiFile(0, 480, {MidiTrack().noteOn(0, 0, 60, 100).noteOff(960, 0, 60).chunk()}));
        fixtures::writeWav(path("tone.wav"), fixtures::sine(rate / 5, 2, rate, 440, 0.5f), 2, rate);
    }

    void cleanup() { engine().setOutputFault(sound::AudioEngine::OutputFault::None); }

    void soundComesBackWhileMusicPlays()
    {
        MediaPlayer background({0, -200});
        background.setFileName(path("music.mid"));
        background.Play();
        QVERIFY(deviceTakesTheMix());

        QTest::ignoreMessage(QtWarningMsg, kGone);
        engine().setOutputFault(sound::AudioEngine::OutputFault::Gone);
        QTRY_VERIFY_WITH_TIMEOUT(!engine().hasDevice(), 60000);
        QCOMPARE(background.PlayState(), 2);
        sampleEndsInTime();

        // Back: found again while the music plays, without a play.
        QTest::ignoreMessage(QtWarningMsg, kBack);
        engine().setOutputFault(sound::AudioEngine::OutputFault::None);
        QTRY_VERIFY_WITH_TIMEOUT(engine().hasDevice(), 60000);
        QVERIFY(deviceTakesTheMix());
        QCOMPARE(background.PlayState(), 2);
        background.Stop();
        QCOMPARE(background.PlayState(), 0);
    }

    void soundComesBackAtTheNextPlay()
    {
        MediaPlayer sample;
        sample.setFileName(path("tone.wav"));
        sample.Play();
        QVERIFY(deviceTakesTheMix());
        QTRY_COMPARE(sample.PlayState(), 0);

        QTest::ignoreMessage(QtWarningMsg, kGone);
        engine().setOutputFault(sound::AudioEngine::OutputFault::Gone);
        QTRY_VERIFY_WITH_TIMEOUT(!engine().hasDevice(), 60000);
        sampleEndsInTime();
        engine().setOutputFault(sound::AudioEngine::OutputFault::None);
        QTest::qWait(1000);
        QVERIFY2(!engine().hasDevice(), "nothing sounds: nothing looks for a device");

        // The tone is shorter than the interval of looks while something sounds: the play found it.
        QTest::ignoreMessage(QtWarningMsg, kBack);
        sample.Play();
        QCOMPARE(sample.PlayState(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(engine().hasDevice(), 60000);
        QTRY_COMPARE(sample.PlayState(), 0);
    }

    // The sound server was restarted while the output rested: the device is found gone at the
    // next sound, and a new one is taken at once, well before the next regular look.
    void soundComesBackAtOnceAfterARestart()
    {
        MediaPlayer background({0, -200});
        background.setFileName(path("music.mid"));
        background.Play();
        QVERIFY(deviceTakesTheMix());

        // Both lines are written, or the test fails at its end.
        QTest::ignoreMessage(QtWarningMsg, kGone);
        QTest::ignoreMessage(QtWarningMsg, kBack);
        engine().setOutputFault(sound::AudioEngine::OutputFault::Restarted);
        QTest::qWait(1500);
        QVERIFY(deviceTakesTheMix());
        QCOMPARE(background.PlayState(), 2);
        background.Stop();
    }

    // A device that stops taking sound without saying so, as a driver that hangs would leave it
    // (here: paused behind the engine's back), is left alone, never closed: closing it could wait
    // forever. The players go on on the silent clock (SDL's dummy driver opens no second device
    // while the first is held, so here the clock stays silent).
    void aHungDeviceIsLeftAlone()
    {
        MediaPlayer background({0, -200});
        background.setFileName(path("music.mid"));
        background.Play();
        QVERIFY(deviceTakesTheMix());

        QTest::ignoreMessage(QtWarningMsg, kStalled);
        SDL_PauseAudioDevice(engine().deviceId(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!engine().hasDevice(), 60000);
        QCOMPARE(background.PlayState(), 2);
        // Looks for another device come and go meanwhile.
        QTest::qWait(2500);
        sampleEndsInTime();
        QCOMPARE(background.PlayState(), 2);
        background.Stop();
        QCOMPARE(background.PlayState(), 0);
    }

private:
    QString path(const char* name) const { return dir_.filePath(QLatin1String(name)); }

    // A sample on the silent clock: it plays for its own length, then the player reads stopped.
    void sampleEndsInTime()
    {
        const int rate = engine().mixer().sampleRate();
        const std::uint64_t mixed = engine().mixer().framesMixed();
        MediaPlayer sample;
        sample.setFileName(path("tone.wav"));
        sample.Play();
        QCOMPARE(sample.PlayState(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(sample.PlayState(), 0, 60000);
        // The player reads stopped while the period that holds the tone's end is mixed, before
        // that period is counted: the count may lag by that one period.
        QVERIFY(engine().mixer().framesMixed() + engine().periodFrames() >= mixed + rate / 5);
        QVERIFY(!engine().hasDevice());
    }

    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestDeviceLost)
#include "tst_devicelost.moc"
