#include "SoundFixtures.h"
#include "sound/Loader.h"
#include "sound/Mixer.h"
#include "sound/SampleSource.h"
#include "sound/Stream.h"
#include "sound/Voice.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using sound::Stream;

namespace {

constexpr int kRate = 44100;
constexpr int kPeriod = 512;

// A sound whose frame n of a pass holds n + 1 on both sides, followed by `tail` frames of -1
// after the last pass. It counts what it is asked for, and can be told to take its time.
class CountingSource final : public sound::SoundSource {
public:
    CountingSource(int passFrames, int tail = 0) : passFrames_(passFrames), tail_(tail) {}

    void restart() override
    {
        ++restarts;
        frame_ = 0;
        tailLeft_ = tail_;
    }
    void rewind() override { frame_ = 0; }
    Rendered renderPass(float* stereo, int frames) override
    {
        calls.fetch_add(1);
        if (slow)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const int count = std::min(frames, passFrames_ - frame_);
        for (int i = 0; i < count; ++i)
            stereo[2 * i] = stereo[2 * i + 1] = static_cast<float>(frame_ + i + 1);
        frame_ += count;
        return {count, frame_ == passFrames_};
    }
    bool renderTail(float* stereo, int frames) override
    {
        if (tailLeft_ <= 0)
            return false;
        std::fill_n(stereo, 2 * frames, -1.0f);
        tailLeft_ -= frames;
        return true;
    }

    std::atomic<int> calls = 0;
    int restarts = 0;
    std::atomic<bool> slow = false;

private:
    const int passFrames_;
    const int tail_;
    int frame_ = 0;
    int tailLeft_ = 0;
};

// Everything a take gives, read period by period with the stream rendered ahead before each.
struct Heard {
    std::vector<float> left;   // the left side of every frame
    int lastPassEndedAt = -1;  // frames read when the last pass was first reported ended
    bool ended = false;
};

Heard readTake(Stream& stream, std::uint64_t take, int maxFrames)
{
    Heard heard;
    std::vector<float> stereo(2 * kPeriod);
    while (static_cast<int>(heard.left.size()) < maxFrames) {
        stream.fill();
        const Stream::Read got = stream.read(take, stereo.data(), kPeriod);
        for (int i = 0; i < got.frames; ++i)
            heard.left.push_back(stereo[2 * i]);
        if (got.lastPassEnded && heard.lastPassEndedAt < 0)
            heard.lastPassEndedAt = static_cast<int>(heard.left.size());
        if (got.ended) {
            heard.ended = true;
            break;
        }
        if (got.frames == 0)
            break;
    }
    return heard;
}

// The values a take of `passes` passes of `passFrames` should give, tail left out.
std::vector<float> passesOf(int passFrames, int passes)
{
    std::vector<float> expected;
    for (int pass = 0; pass < passes; ++pass)
        for (int frame = 0; frame < passFrames; ++frame)
            expected.push_back(static_cast<float>(frame + 1));
    return expected;
}

} // namespace

// A voice's stream: rendered ahead into its ring, read by the audio thread, take after take.
class TestStream : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    // Short and long passes, one and many, with and without a tail: every frame once, in order,
    // passes joined without a gap, the tail after the last, and the end where it ends.
    void playsEveryPassAndTheTail_data()
    {
        QTest::addColumn<int>("passFrames");
        QTest::addColumn<int>("passes");
        QTest::addColumn<int>("tail");
        QTest::newRow("shorter than a chunk, three times") << 700 << 3 << 0;
        QTest::newRow("shorter than the ready beginning, with a tail") << 3000 << 2 << 2048;
        QTest::newRow("longer than the ring") << Stream::kRingFrames * 2 + 123 << 1 << 0;
        QTest::newRow("longer than the ring, twice, with a tail") << Stream::kRingFrames + 5000 << 2 << 1024;
        QTest::newRow("one frame, five times") << 1 << 5 << 0;
    }
    void playsEveryPassAndTheTail()
    {
        QFETCH(int, passFrames);
        QFETCH(int, passes);
        QFETCH(int, tail);
        auto owned = std::make_unique<CountingSource>(passFrames, tail);
        Stream stream(std::move(owned));
        stream.fill();
        const Heard heard = readTake(stream, stream.start(passes), passFrames * passes + tail + 10 * kPeriod);
        QVERIFY(heard.ended);
        QCOMPARE(heard.lastPassEndedAt >= passFrames * passes, true);
        QVERIFY(heard.lastPassEndedAt <= passFrames * passes + kPeriod);
        const std::vector<float> expected = passesOf(passFrames, passes);
        QVERIFY(heard.left.size() >= expected.size());
        QVERIFY(std::equal(expected.begin(), expected.end(), heard.left.begin()));
        const auto tailHeard = static_cast<int>(heard.left.size() - expected.size());
        QVERIFY2(tailHeard >= tail && tailHeard < tail + Stream::kChunkFrames, qPrintable(QString::number(tailHeard)));
        QVERIFY(std::all_of(heard.left.begin() + static_cast<long>(expected.size()), heard.left.end(),
                            [](float value) { return value == -1.0f; }));
    }

    // Before a play the stream holds the beginning ready and renders no further, so that a play
    // sounds in its first period; the play count decides what follows the first pass.
    void holdsTheBeginningReadyBeforeAPlay()
    {
        auto owned = std::make_unique<CountingSource>(Stream::kRingFrames * 4);
        CountingSource& source = *owned;
        Stream stream(std::move(owned));
        QCOMPARE(stream.fill(), false);
        const int callsWhenReady = source.calls.load();
        stream.fill();
        QCOMPARE(source.calls.load(), callsWhenReady); // nothing more before the play
        QCOMPARE(callsWhenReady, Stream::kReadyFrames / Stream::kChunkFrames);

        std::vector<float> stereo(2 * kPeriod);
        const std::uint64_t take = stream.start(1);
        const Stream::Read first = stream.read(take, stereo.data(), kPeriod); // before the feeder looks
        QCOMPARE(first.frames, kPeriod);
        QCOMPARE(stereo[0], 1.0f);
        QCOMPARE(stereo[2 * (kPeriod - 1)], static_cast<float>(kPeriod));
        QVERIFY(stream.fill()); // playing: the feeder fills the ring and wants more later
    }

    // A play while a take sounds starts a new one from the beginning; a stop leaves the next
    // take's beginning ready.
    void aPlayStartsFromTheBeginningEveryTime()
    {
        Stream stream(std::make_unique<CountingSource>(20000));
        stream.fill();
        const std::uint64_t first = stream.start(1);
        const Heard part = readTake(stream, first, 3 * kPeriod);
        QCOMPARE(part.left.front(), 1.0f);
        QVERIFY(part.left.size() >= 3 * kPeriod);

        const std::uint64_t second = stream.start(1); // played again while it sounds
        QVERIFY(second != first);
        std::vector<float> stereo(2 * kPeriod);
        QCOMPARE(stream.read(second, stereo.data(), kPeriod).frames, 0); // its beginning is not rendered yet
        const Heard again = readTake(stream, second, 100000);
        QVERIFY(again.ended);
        QCOMPARE(again.left, passesOf(20000, 1));

        stream.rest(); // it ended; the next take is made ready
        stream.fill();
        const std::uint64_t third = stream.start(2);
        const Stream::Read at = stream.read(third, stereo.data(), kPeriod);
        QCOMPARE(at.frames, kPeriod);
        QCOMPARE(stereo[0], 1.0f);
    }

    // Play count 0 plays on until the voice stops, and a take that is not fed in time gives what
    // there is, the rest of the period being an underrun rather than an end.
    void playsOnUntilStopAndWaitsWhenUnfed()
    {
        Stream stream(std::make_unique<CountingSource>(1000));
        stream.fill();
        const std::uint64_t take = stream.start(0);
        const Heard heard = readTake(stream, take, 50000);
        QVERIFY(!heard.ended);
        QCOMPARE(heard.lastPassEndedAt, -1);
        QCOMPARE(static_cast<int>(heard.left.size()), 50000 + (kPeriod - 50000 % kPeriod) % kPeriod);
        QCOMPARE(heard.left[49999], static_cast<float>(49999 % 1000 + 1));

        // Not fed: the ring runs dry.
        std::vector<float> stereo(2 * kPeriod);
        Stream::Read got{};
        int reads = 0;
        do {
            got = stream.read(take, stereo.data(), kPeriod);
            ++reads;
        } while (got.frames == kPeriod && reads < 1000);
        QVERIFY(got.frames < kPeriod);
        QVERIFY(!got.ended);
    }

    // A sound that gives nothing at all ends its take at once instead of being asked forever.
    void aSoundWithoutFramesEnds()
    {
        Stream stream(std::make_unique<CountingSource>(0));
        stream.fill();
        const Heard heard = readTake(stream, stream.start(0), 10000);
        QVERIFY(heard.ended);
        QVERIFY(heard.left.empty());
    }

    // Retiring waits for the chunk being rendered; after it nothing renders the source any more.
    void retireStopsTheFeederBetweenTwoChunks()
    {
        auto owned = std::make_unique<CountingSource>(Stream::kRingFrames * 100);
        CountingSource& source = *owned;
        source.slow = true;
        Stream stream(std::move(owned));
        stream.fill();
        stream.start(0);
        std::atomic<bool> done = false;
        std::thread feeder([&] {
            while (!done.load()) {
                stream.fill();
                std::this_thread::yield();
            }
        });
        QTRY_VERIFY(source.calls.load() > 8);
        std::unique_ptr<sound::SoundSource> retired = stream.retire();
        QCOMPARE(retired.get(), static_cast<sound::SoundSource*>(&source));
        const int callsAtRetire = source.calls.load();
        QTest::qWait(30);
        done = true;
        feeder.join();
        QCOMPARE(source.calls.load(), callsAtRetire);
        QCOMPARE(stream.fill(), false);
    }

    // A sample is decoded as it plays: every pass gives the same frames, from memory within its
    // first piece, from the file again beyond it.
    void aSampleSoundsTheSameEveryPass_data()
    {
        QTest::addColumn<int>("frames");
        QTest::newRow("within the first piece") << 1500;
        QTest::newRow("far beyond it") << 3 * kRate;
    }
    void aSampleSoundsTheSameEveryPass()
    {
        QFETCH(int, frames);
        const QString path = dir_.filePath(QStringLiteral("tone%1.wav").arg(frames));
        const std::vector<float> written = fixtures::sine(frames, 2, kRate, 440, 0.5f);
        fixtures::writeFloatWav(path, written, 2, kRate);
        QString error;
        std::unique_ptr<sound::SampleSource> sample = sound::SampleSource::open({path, sound::SoundKind::Wav}, sound::headOf(path), kRate, error);
        QVERIFY2(sample, qPrintable(error));
        Stream stream(std::move(sample));
        stream.fill();
        const Heard heard = readTake(stream, stream.start(3), 3 * frames + 4 * kPeriod);
        QVERIFY(heard.ended);
        QCOMPARE(static_cast<int>(heard.left.size()), 3 * frames);
        for (int pass = 0; pass < 3; ++pass)
            for (int frame = 0; frame < frames; frame += 97)
                QCOMPARE(heard.left[pass * frames + frame], written[2 * frame]);
    }

    // A voice plays on while the loader is busy with something slow: the feeder, not the loader,
    // keeps its ring filled.
    void aBusyLoaderDoesNotStopWhatPlays()
    {
        const QString path = dir_.filePath(QStringLiteral("long.wav"));
        fixtures::writeFloatWav(path, fixtures::sine(4 * kRate, 2, kRate, 330, 0.5f), 2, kRate);
        sound::Mixer mixer(kRate);
        sound::Loader loader;
        sound::Voice voice(mixer, loader, 1, 0);
        voice.load(path);
        loader.waitUntilIdle();
        voice.play();
        // The loader is busy until the output below has been mixed.
        std::promise<void> mixed;
        std::atomic<bool> busy = false;
        loader.post([&busy, done = mixed.get_future().share()] {
            busy = true;
            done.wait();
        });
        QTRY_VERIFY(busy);

        // Two seconds of output, more than the ring holds, period by period, never faster than
        // they play (a stall of this thread is not made up in a rush).
        std::vector<float> stereo(2 * kPeriod);
        int silent = 0;
        const auto period = std::chrono::microseconds(1'000'000 * kPeriod / kRate);
        for (int i = 0; i < 2 * kRate / kPeriod; ++i) {
            mixer.mix(stereo.data(), kPeriod);
            silent += fixtures::peak(stereo.data(), stereo.size()) < 0.1f;
            std::this_thread::sleep_for(period);
        }
        mixed.set_value();
        QCOMPARE(silent, 0);
        QCOMPARE(voice.underruns(), std::uint64_t{0});
        QVERIFY(voice.isPlaying());
    }

    // After a take has been played out, the feeder readies the next one's beginning by itself:
    // a play then sounds in its first period, as after a stop.
    void aPlayAfterTheEndSoundsInItsFirstPeriod_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("played out") << false;
        QTest::newRow("stopped") << true;
    }
    void aPlayAfterTheEndSoundsInItsFirstPeriod()
    {
        QFETCH(bool, stopped);
        const QString path = dir_.filePath(QStringLiteral("tick.wav"));
        fixtures::writeFloatWav(path, fixtures::sine(kRate / 20, 2, kRate, 440, 0.5f), 2, kRate);
        sound::Mixer mixer(kRate);
        sound::Loader loader;
        sound::Voice voice(mixer, loader, 1, 0);
        voice.load(path);
        loader.waitUntilIdle();
        std::vector<float> stereo(2 * kPeriod);
        for (int round = 0; round < 3; ++round) {
            voice.play();
            mixer.mix(stereo.data(), kPeriod);
            QVERIFY2(fixtures::peak(stereo.data(), stereo.size()) > 0.1f, qPrintable(QString::number(round)));
            if (stopped)
                voice.stop();
            for (int i = 0; i < 10 && voice.isPlaying(); ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(12));
                mixer.mix(stereo.data(), kPeriod);
            }
            QVERIFY(!voice.isPlaying());
            mixer.mix(stereo.data(), kPeriod); // the end read, the take rests
            QTest::qWait(100);                 // a few looks of the feeder
        }
    }

private:
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestStream)
#include "tst_stream.moc"
