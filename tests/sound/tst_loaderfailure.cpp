#include "SoundFixtures.h"
#include "sound/AudioEngine.h"
#include "sound/Loader.h"
#include "sound/MediaPlayer.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <new>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace {

// While set, every allocation of this size or more fails, as it does when memory runs out.
std::atomic<std::size_t> failingAllocations = 0;

void* allocate(std::size_t size)
{
    const std::size_t limit = failingAllocations.load(std::memory_order_relaxed);
    if (limit != 0 && size >= limit)
        throw std::bad_alloc();
    if (void* memory = std::malloc(size != 0 ? size : 1))
        return memory;
    throw std::bad_alloc();
}

// Kept after a test that leaves a loader to a job that does not end.
sound::Loader* leftLoader = nullptr;

} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

// What the loader does when a job fails in a way no decoder foresaw, and at the end.
class TestLoaderFailure : public QObject {
    Q_OBJECT

private slots:
    void outOfMemoryIsThatFilesFailureAlone()
    {
        QTemporaryDir dir;
        sound::AudioEngine& engine = sound::AudioEngine::instance();
        const int rate = engine.mixer().sampleRate();
        // Sixty seconds: its preparation asks for more than the failing size at once (the ring it
        // is played from holds three quarters of a second).
        const QString large = dir.filePath(QStringLiteral("large.wav"));
        fixtures::writeWav(large, fixtures::sine(60 * rate, 1, rate, 440, 0.3f), 1, rate);
        const QString small = dir.filePath(QStringLiteral("small.wav"));
        fixtures::writeWav(small, fixtures::sine(rate / 2, 1, rate, 440, 0.3f), 1, rate);

        MediaPlayer player;
        QTest::ignoreMessage(QtWarningMsg, qPrintable("cannot play \"" + large + "\": not enough memory to prepare it"));
        failingAllocations = 128 << 10;
        player.setFileName(large);
        player.Play();
        engine.loader().waitUntilIdle();
        failingAllocations = 0;
        QCOMPARE(player.PlayState(), 0);

        // The loader and the player go on with the next file.
        player.setFileName(small);
        player.Play();
        engine.loader().waitUntilIdle();
        QCOMPARE(player.PlayState(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(player.PlayState(), 0, 60000);
    }

    void aJobThatThrowsEndsAlone()
    {
        sound::Loader loader;
        bool next = false;
        QTest::ignoreMessage(QtWarningMsg, "a sound could not be prepared: a failure nobody foresaw");
        loader.post([] { throw std::runtime_error("a failure nobody foresaw"); });
        loader.post([&] { next = true; });
        loader.waitUntilIdle();
        QVERIFY(next);
    }

    // The end stops a long job at its next piece of work; a job stuck in a file that does not
    // answer is not waited for longer than the patience given.
    void theEndStopsALongJob()
    {
        sound::Loader loader;
        std::atomic<bool> started = false;
        loader.post([&] {
            started = true;
            while (!loader.stopping())
                std::this_thread::sleep_for(1ms);
        });
        QTRY_VERIFY(started);
        QVERIFY(loader.finish(10s));
    }

    void theEndDoesNotWaitForAStuckJob()
    {
        leftLoader = new sound::Loader;
        std::promise<void> answer;
        std::atomic<bool> started = false;
        std::atomic<bool> ended = false;
        leftLoader->post([&, reply = answer.get_future().share()] {
            started = true;
            reply.wait();
            ended = true;
        });
        QTRY_VERIFY(started);
        // The job cannot end before the answer below: finish() returns without it.
        QVERIFY(!leftLoader->finish(100ms));
        QVERIFY(!ended);
        answer.set_value();
        QTRY_VERIFY(ended);
    }
};

QTEST_GUILESS_MAIN(TestLoaderFailure)
#include "tst_loaderfailure.moc"
