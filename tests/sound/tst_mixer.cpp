#include "HeldLoader.h"
#include "SoundFixtures.h"
#include "sound/Limiter.h"
#include "sound/Loader.h"
#include "sound/Mixer.h"
#include "sound/Voice.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

constexpr int kRate = 44100;
constexpr int kPeriod = 512;

// What `mixer` gives for `seconds`, period by period, as the output would ask for it (faster
// than it plays: the streams are rendered ahead before each period).
std::vector<float> mixed(sound::Mixer& mixer, double seconds)
{
    std::vector<float> stereo(2 * static_cast<std::size_t>(seconds * kRate));
    for (std::size_t frame = 0; frame < stereo.size() / 2; frame += kPeriod) {
        mixer.feeder().fillNow();
        mixer.mix(stereo.data() + 2 * frame, static_cast<int>(std::min<std::size_t>(kPeriod, stereo.size() / 2 - frame)));
    }
    return stereo;
}

// A sound whose every frame is told by its value: `start`, then a step of `step` a frame.
std::vector<float> ramp(int frames, float start, float step)
{
    std::vector<float> stereo(2 * static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < stereo.size() / 2; ++i)
        stereo[2 * i] = stereo[2 * i + 1] = start + step * static_cast<float>(i);
    return stereo;
}

enum class NextFile { Ready, ReadyLate, Broken, None };

} // namespace

// The mix never passes full scale, and sound under the limiter's ceiling passes unchanged. A
// sound that a click cuts for the next one leaves no silence between them.
class TestMixer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void loudVoicesTogetherStayUnderFullScale()
    {
        // Two voices at -1 dBFS in step: their sum would reach +5 dBFS.
        const QString loud = dir_.filePath(QStringLiteral("loud.wav"));
        fixtures::writeFloatWav(loud, fixtures::sine(kRate, 2, kRate, 220, 0.89f), 2, kRate);
        sound::Mixer mixer(kRate);
        sound::Loader loader;
        sound::Voice music(mixer, loader, 1, 0);
        sound::Voice sample(mixer, loader, 1, 0);
        music.load(loud);
        sample.load(loud);
        loader.waitUntilIdle();
        music.play();
        sample.play();

        const std::vector<float> sum = mixed(mixer, 1.0);
        const float peak = fixtures::peak(sum.data(), sum.size());
        QVERIFY2(peak <= sound::Limiter::kCeiling, qPrintable(QString::number(peak)));
        QVERIFY(peak > 0.85f);
        // Held down, not clipped: the level stays near the ceiling all along, the shape a sine.
        const double rms = fixtures::rms(sum.data() + kRate / 10, sum.size() - kRate / 5);
        QVERIFY2(std::abs(rms - sound::Limiter::kCeiling / std::sqrt(2.0)) < 0.03, qPrintable(QString::number(rms)));
    }

    void soundUnderTheCeilingPassesUnchanged()
    {
        const QString tone = dir_.filePath(QStringLiteral("tone.wav"));
        const std::vector<float> written = fixtures::sine(kRate / 2, 2, kRate, 440, 0.85f);
        fixtures::writeFloatWav(tone, written, 2, kRate);
        sound::Mixer mixer(kRate);
        sound::Loader loader;
        sound::Voice voice(mixer, loader, 1, 0);
        voice.load(tone);
        loader.waitUntilIdle();
        voice.play();

        std::vector<float> sum = mixed(mixer, 0.5);
        sum.resize(written.size());
        QVERIFY(sum == written);
    }

    // After a peak the gain comes back to exactly 1 within a second.
    void theGainComesBackAfterAPeak()
    {
        sound::Limiter limiter(kRate);
        std::vector<float> stereo = fixtures::sine(kRate, 2, kRate, 330, 0.5f);
        for (int i = 1000; i < 1100; ++i)
            stereo[2 * i] = stereo[2 * i + 1] = 1.5f;
        const std::vector<float> original = stereo;
        for (int frame = 0; frame < kRate; frame += sound::Limiter::kMaxFrames)
            limiter.process(stereo.data() + 2 * frame, std::min(sound::Limiter::kMaxFrames, kRate - frame));

        QVERIFY(fixtures::peak(stereo.data(), stereo.size()) <= sound::Limiter::kCeiling);
        // The gain slides down before the peak, within the period that holds it.
        QVERIFY(std::abs(stereo[2 * 990]) < std::abs(original[2 * 990]));
        const std::size_t later = kRate * 9 / 10;
        QVERIFY(std::equal(stereo.begin() + 2 * later, stereo.end(), original.begin() + 2 * later));
        QCOMPARE(limiter.gain(), 1.0f);
    }

    void samplesThatAreNotNumbersBecomeSilence()
    {
        sound::Limiter limiter(kRate);
        std::vector<float> stereo = fixtures::sine(256, 2, kRate, 330, 0.5f);
        stereo[20] = std::numeric_limits<float>::quiet_NaN();
        stereo[41] = std::numeric_limits<float>::infinity();
        limiter.process(stereo.data(), 256);
        QVERIFY(std::all_of(stereo.begin(), stereo.end(), [](float sample) { return std::isfinite(sample); }));
        QCOMPARE(stereo[20], 0.0f);
        QCOMPARE(stereo[40], 0.0f);
        QCOMPARE(limiter.gain(), 1.0f);
    }

    // A click's stop, load and play come between two periods. However long the loader takes to
    // start on the new file (it waits here until the test lets it go), the stopped sound goes on
    // until the new one's first frame, up to the time a cut may sound on; a stop that no play
    // follows, or a file that cannot be played, silences it.
    void aCutAndAStartInOnePeriodLeaveNoSilenceBetweenThem_data()
    {
        QTest::addColumn<NextFile>("next");
        QTest::addColumn<int>("heldPeriods"); // mixed while the loader is held
        const int longest = Voice::kCutSoundsOnForMs * kRate / 1000 / kCutPeriod;
        QTest::newRow("the next file ready three periods later") << NextFile::Ready << 3;
        QTest::newRow("ready only after the longest a cut sounds on") << NextFile::ReadyLate << longest + 4;
        QTest::newRow("the next file cannot be played") << NextFile::Broken << 3;
        QTest::newRow("a stop that no play follows") << NextFile::None << 3;
    }
    void aCutAndAStartInOnePeriodLeaveNoSilenceBetweenThem()
    {
        QFETCH(NextFile, next);
        QFETCH(int, heldPeriods);
        const std::vector<float> first = ramp(2 * kRate, 0.1f, 1e-6f);
        const std::vector<float> second = ramp(kRate / 2, -0.1f, -1e-6f);
        const QString firstPath = dir_.filePath(QStringLiteral("first.wav"));
        const QString secondPath = dir_.filePath(QStringLiteral("second.wav"));
        const QString brokenPath = dir_.filePath(QStringLiteral("broken.wav"));
        fixtures::writeFloatWav(firstPath, first, 2, kRate);
        fixtures::writeFloatWav(secondPath, second, 2, kRate);
        fixtures::writeBytes(brokenPath, "not a sound");
        sound::Mixer mixer(kRate);
        sound::Loader loader;
        sound::Voice voice(mixer, loader, 1, 0);
        voice.load(firstPath);
        loader.waitUntilIdle();
        voice.play();

        std::vector<float> heard;
        const auto mixPeriods = [&](int periods) {
            for (int i = 0; i < periods; ++i) {
                mixer.feeder().fillNow();
                heard.resize(heard.size() + 2 * kCutPeriod);
                mixer.mix(heard.data() + heard.size() - 2 * kCutPeriod, kCutPeriod);
            }
        };
        const int before = 10;
        mixPeriods(before);
        HeldLoader held(loader);
        voice.stop();
        if (next != NextFile::None) {
            voice.setPlayCount(1);
            if (next == NextFile::Broken)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^cannot play \"" + QRegularExpression::escape(brokenPath)));
            voice.load(next == NextFile::Broken ? brokenPath : secondPath);
            voice.play();
        }
        mixPeriods(heldPeriods);
        held.letGo();
        loader.waitUntilIdle();
        mixPeriods(10);

        // What should have sounded: the first sound up to the cut, and on while it may; then the
        // second from its beginning, or silence.
        const std::size_t cut = before * kCutPeriod;
        const std::size_t carried = next == NextFile::None ? 0 : std::min<std::size_t>(heldPeriods * kCutPeriod, Voice::kCutSoundsOnForMs * kRate / 1000);
        const std::size_t secondFrom = cut + heldPeriods * kCutPeriod;
        const bool secondSounds = next == NextFile::Ready || next == NextFile::ReadyLate;
        for (std::size_t frame = 0; frame < heard.size() / 2; ++frame) {
            float expected = 0;
            if (frame < cut + carried)
                expected = first[2 * frame];
            else if (secondSounds && frame >= secondFrom)
                expected = second[2 * (frame - secondFrom)];
            if (heard[2 * frame] != expected || heard[2 * frame + 1] != expected)
                QFAIL(qPrintable(QStringLiteral("frame %1 after the cut: %2, not %3").arg(qint64(frame) - qint64(cut)).arg(heard[2 * frame]).arg(expected)));
        }
    }

private:
    using Voice = sound::Voice;
    static constexpr int kCutPeriod = 128; // as on a sound server
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestMixer)
#include "tst_mixer.moc"
