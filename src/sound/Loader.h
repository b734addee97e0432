#pragma once

#include "sound/UnplayableFiles.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace sound {

// The engine's one loader thread: it prepares the sound files that players are given
// (decoding samples, reading MIDI files, making synths and reading their instruments), so that
// the user-interface thread never waits for a file. Jobs run one after another in the order
// they were posted; a player's synth is therefore only ever used by one job at a time.
//
// A job that throws (out of memory included) ends alone: the loader goes on with the next.
class Loader {
public:
    Loader();
    // Jobs not yet started are dropped; the one running is told to stop and waited for.
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    void post(std::function<void()> job);

    // Blocks until every job posted so far has run (for measurements and tools).
    void waitUntilIdle();

    // True once the loader is ending: a long job stops at its next piece of work.
    bool stopping() const { return stopping_.load(std::memory_order_relaxed); }

    // Ends the loader: jobs not yet started are dropped, the running one is told to stop. True
    // once the thread has ended; false when the running job is still busy after `patience` (stuck
    // in a file that does not answer): its thread is then left to the end of the process, and
    // this loader, and whatever the job uses, must live on until then.
    bool finish(std::chrono::milliseconds patience);

    // What the players that use this loader have told of the files they could not play.
    UnplayableFiles& unplayable() { return unplayable_; }

private:
    void run();
    std::deque<std::function<void()>> stopLocked();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;
    bool quitting_ = false;
    bool ended_ = false;
    std::atomic<bool> stopping_ = false;
    UnplayableFiles unplayable_;
    std::thread thread_;
};

// A copy that shares no data with `text`. The loader's jobs take such copies, so that no string
// is shared between threads: Qt counts a shared string's references inside its own library,
// where ThreadSanitizer cannot follow them.
inline QString ownCopy(const QString& text)
{
    return QString(text.constData(), text.size());
}

} // namespace sound
