#include "SoundFixtures.h"
#include "sound/AudioEngine.h"
#include "sound/MediaPlayer.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

sound::AudioEngine& engine()
{
    return sound::AudioEngine::instance();
}

std::size_t firstSounding(const std::vector<float>& stereo)
{
    std::size_t frame = 0;
    while (frame < stereo.size() / 2 && stereo[2 * frame] == 0 && stereo[2 * frame + 1] == 0)
        ++frame;
    return frame;
}

} // namespace

// While nothing sounds, nothing runs: a second after the last sound the output rests and the
// mix stands still; a play wakes it, and the sound starts in the first period mixed. After a
// longer quiet the device is closed, and the next play opens it again.
class TestRestingOutput : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QVERIFY(engine().hasDevice());
        const int rate = engine().mixer().sampleRate();
        tick_ = dir_.filePath(QStringLiteral("tick.wav"));
        fixtures::writeWav(tick_, fixtures::sine(rate / 20, 2, rate, 880, 0.4f), 2, rate);
    }

    void restsWhenQuietAndWakesWithinAPeriod()
    {
        MediaPlayer player;
        player.setFileName(tick_);
        player.Play();
        QTRY_COMPARE(player.PlayState(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(engine().isResting(), 60000);
        QVERIFY(engine().hasDevice());
        const std::uint64_t mixed = engine().mixer().framesMixed();
        QTest::qWait(300);
        QCOMPARE(engine().mixer().framesMixed(), mixed);

        playAndHearAtOnce(player, mixed);
    }

    void aLongQuietClosesTheDeviceAndAPlayOpensItAgain()
    {
        MediaPlayer player;
        player.setFileName(tick_);
        QTRY_VERIFY_WITH_TIMEOUT(!engine().hasDevice(), 60000);
        QVERIFY(engine().isResting());
        const std::uint64_t mixed = engine().mixer().framesMixed();

        playAndHearAtOnce(player, mixed);
        QVERIFY(engine().hasDevice());
    }

private:
    // Nothing was mixed since `mixed`; the sound fills the first period mixed after the play.
    void playAndHearAtOnce(MediaPlayer& player, std::uint64_t mixed)
    {
        sound::AudioEngine::instance().loader().waitUntilIdle();
        engine().mixer().startCapture(engine().mixer().sampleRate());
        player.Play();
        QCOMPARE(player.PlayState(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(player.PlayState(), 0, 60000);
        const sound::Mixer::Capture capture = engine().mixer().takeCapture();
        QCOMPARE(capture.firstFrame, mixed);
        QVERIFY(!capture.stereo.empty());
        QVERIFY(firstSounding(capture.stereo) < std::size_t(engine().periodFrames()));
    }

    QTemporaryDir dir_;
    QString tick_;
};

QTEST_GUILESS_MAIN(TestRestingOutput)
#include "tst_restingoutput.moc"
