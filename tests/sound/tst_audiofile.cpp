#include "SoundFixtures.h"
#include "sound/whole/WholeFile.h"
#include "sound/MidiFile.h"
#include "sound/SampleDecoder.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

using fixtures::MidiTrack;

namespace {

constexpr int kRate = 44100;

std::size_t framesOf(const std::vector<float>& stereo)
{
    return stereo.size() / 2;
}

bool channelsEqual(const std::vector<float>& stereo)
{
    for (std::size_t i = 0; i < stereo.size(); i += 2) {
        if (stereo[i] != stereo[i + 1])
            return false;
    }
    return true;
}

} // namespace

// The decoders the players use, each file decoded whole.
class TestAudioFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void decodesSamplesToStereoAtTheOutputRate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("rate");
        QTest::addColumn<double>("levelTolerance"); // an MP3 loses a little of a pure tone

        QTest::newRow("wav, stereo, output rate") << "a.wav" << 2 << kRate << 0.01;
        QTest::newRow("wav, mono, half rate") << "b.wav" << 1 << kRate / 2 << 0.01;
        QTest::newRow("wav, stereo, 48 kHz") << "c.wav" << 2 << 48000 << 0.01;
        QTest::newRow("mp3, stereo, output rate") << "a.mp3" << 2 << kRate << 0.1;
        QTest::newRow("mp3, mono, half rate") << "b.mp3" << 1 << kRate / 2 << 0.1;
    }
    void decodesSamplesToStereoAtTheOutputRate()
    {
        QFETCH(QString, name);
        QFETCH(int, channels);
        QFETCH(int, rate);
        QFETCH(double, levelTolerance);

        const int frames = rate * 3 / 10;
        const float amplitude = 0.5f;
        const std::vector<float> written = fixtures::sine(frames, channels, rate, 440, amplitude);
        const QString path = dir_.filePath(name);
        if (name.endsWith(QLatin1String(".wav")))
            fixtures::writeWav(path, written, channels, rate);
        else
            fixtures::writeMp3(path, written, channels, rate);

        const std::optional<std::vector<float>> decoded = decodeWholeFile(path, kRate);
        QVERIFY(decoded);
        // Exactly as long as the file at the output's rate: nothing added, nothing lost.
        const double expectedFrames = double(frames) * kRate / rate;
        QVERIFY2(std::abs(double(framesOf(*decoded)) - expectedFrames) <= 1.0,
                 qPrintable(QStringLiteral("%1 frames, expected %2").arg(framesOf(*decoded)).arg(expectedFrames)));
        if (channels == 1)
            QVERIFY(channelsEqual(*decoded));
        // The sine keeps its level.
        const double level = fixtures::rms(decoded->data(), decoded->size()) / (amplitude / std::sqrt(2.0));
        QVERIFY2(std::abs(level - 1.0) < levelTolerance, qPrintable(QString::number(level)));
    }

    void rendersMidiThroughTheSoundFontToTheEndOfThePiece()
    {
        // Four quarters of piano at 120 beats per minute: exactly two seconds.
        const QByteArray piece = fixtures::midiFile(0, 480, {MidiTrack()
                                                                 .program(0, 0, 0)
                                                                 .noteOn(0, 0, 60, 100).noteOff(480, 0, 60)
                                                                 .noteOn(0, 0, 64, 100).noteOff(480, 0, 64)
                                                                 .noteOn(0, 0, 67, 100).noteOff(960, 0, 67)
                                                                 .chunk()});
        const QString path = dir_.filePath(QStringLiteral("piece.mid"));
        fixtures::writeBytes(path, piece);

        const std::optional<std::vector<float>> decoded = decodeWholeFile(path, kRate);
        QVERIFY(decoded);
        QCOMPARE(framesOf(*decoded), std::size_t(2 * kRate));
        for (int second = 0; second < 2; ++second) {
            const float* start = decoded->data() + 2 * second * kRate;
            QVERIFY2(fixtures::peak(start, 2 * kRate) > 0.05f, "the piano is heard all along");
        }
    }

    // The reason names what is really wrong: what the file holds, the rate, the length.
    void refusesBrokenFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("why");
        for (const fixtures::BrokenFile& file : fixtures::writeBrokenFiles(dir_.path()))
            QTest::newRow(file.name.constData()) << file.path << file.why;
    }
    void refusesBrokenFiles()
    {
        QFETCH(QString, path);
        QFETCH(QString, why);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^cannot decode \"" + QRegularExpression::escape(path) + "\": " + why + "$"));
        QVERIFY(!decodeWholeFile(path, kRate));
    }

    // A sample lasts at most two minutes: one of 130 s (thirteen seconds' worth of frames at 4410
    // Hz) plays its first 120 s, and says so.
    void aSampleEndsAfterTwoMinutes()
    {
        const QString path = dir_.filePath(QStringLiteral("slow and long.wav"));
        fixtures::writeWav(path, fixtures::sine(13 * 44100, 1, 4410, 440, 0.5f), 1, 4410);
        QTest::ignoreMessage(QtWarningMsg, qPrintable("\"" + path + "\" plays only its first 120 seconds, as long as a sample may last"));
        const std::optional<std::vector<float>> played = decodeWholeFile(path, kRate);
        QVERIFY(played);
        QCOMPARE(played->size(), std::size_t{2} * 120 * kRate);
        QVERIFY(fixtures::peak(played->data() + played->size() - 2 * kRate, 2 * kRate) > 0.4f);
    }

    // A header that claims far more than the file holds: what is there is played, and the
    // memory taken follows the file, not the claim.
    void decodesWhatTheFileHoldsWhateverItsHeaderSays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const std::vector<float> tone = fixtures::sine(kRate / 2, 1, kRate, 440, 0.5f);

        const QString flac = dir_.filePath(QStringLiteral("tone.flac"));
        fixtures::writeFlac(flac, tone, 1, kRate);
        QFile flacFile(flac);
        QVERIFY(flacFile.open(QIODevice::ReadOnly));
        QByteArray bigFlac = flacFile.readAll();
        // STREAMINFO's total sample count, the low 36 bits of bytes 18 to 25: 2^36 - 1.
        bigFlac[21] = char(bigFlac[21] | 0x0F);
        for (int i = 22; i < 26; ++i)
            bigFlac[i] = char(0xFF);

        QTest::newRow("FLAC under a .wav name, claiming 2^36 frames") << "lying.wav" << bigFlac;
    }
    void decodesWhatTheFileHoldsWhateverItsHeaderSays()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        const QString path = dir_.filePath(name);
        fixtures::writeBytes(path, bytes);
        QString error;
        SF_INFO info{};
        SNDFILE* claims = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        QVERIFY2(claims && info.frames > 500'000'000, "the header claims the length it was given");
        sf_close(claims);

        const std::optional<std::vector<float>> decoded = decodeWholeFile(path, kRate);
        QVERIFY(decoded);
        QCOMPARE(framesOf(*decoded), std::size_t(kRate / 2));
        QVERIFY(decoded->capacity() < 2 * framesOf(*decoded) * 2);
    }

    // The decoder the loader uses hands the file out in pieces of any size, and again from
    // the beginning; together they are the whole file.
    void decodesPieceByPieceAndAgainFromTheBeginning_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("piece");
        QTest::newRow("output rate, pieces of 1000") << kRate << 1000;
        QTest::newRow("resampled, pieces of 1") << 22050 << 1;
        QTest::newRow("resampled, pieces of 70000") << 48000 << 70000;
    }
    void decodesPieceByPieceAndAgainFromTheBeginning()
    {
        QFETCH(int, rate);
        QFETCH(int, piece);
        const QString path = dir_.filePath(QStringLiteral("pieces.wav"));
        fixtures::writeWav(path, fixtures::sine(rate * 3 / 10, 2, rate, 330, 0.5f), 2, rate);
        const std::optional<std::vector<float>> whole = decodeWholeFile(path, kRate);
        QVERIFY(whole);

        QString error;
        const std::unique_ptr<sound::SampleDecoder> decoder = sound::SampleDecoder::open({path, sound::SoundKind::Wav}, sound::headOf(path), kRate, error);
        QVERIFY2(decoder, qPrintable(error));
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<float> pieces;
            std::vector<float> buffer(2 * static_cast<std::size_t>(piece));
            for (int read; (read = decoder->read(buffer.data(), piece)) > 0;)
                pieces.insert(pieces.end(), buffer.begin(), buffer.begin() + 2 * read);
            QCOMPARE(pieces.size(), whole->size());
            QVERIFY(pieces == *whole);
            QVERIFY(decoder->rewind());
        }
    }

    void decodingStopsWhenCancelled()
    {
        const QString path = dir_.filePath(QStringLiteral("long.wav"));
        fixtures::writeWav(path, fixtures::sine(20 * kRate, 1, kRate / 2, 440, 0.5f), 1, kRate / 2);
        int asked = 0;
        QString error;
        const auto decoded = sound::decodeSampleFile(path, sound::SoundKind::Wav, kRate, error, [&] { return ++asked > 3; });
        QVERIFY(!decoded);
        QCOMPARE(error, QStringLiteral("cancelled"));
        QCOMPARE(asked, 4);
    }

private:
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestAudioFile)
#include "tst_audiofile.moc"
