#include "SoundFixtures.h"
#include "sound/Limiter.h"
#include "sound/Loader.h"
#include "sound/Mixer.h"
#include "sound/Voice.h"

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

} // namespace

// The mix never passes full scale, and sound under the limiter's ceiling passes unchanged.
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

private:
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestMixer)
#include "tst_mixer.moc"
