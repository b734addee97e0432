#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sound {

class Stream;

// The mixer's feeder thread: it renders every stream ahead of the play position, so that the
// audio thread only copies. It looks at the streams when it is woken (a play, a stop, a new
// stream) and, while any of them sounds, every 20 ms; with nothing to render it waits.
class Feeder {
public:
    Feeder();
    // Ends the thread; the streams it still holds go with it.
    ~Feeder();
    Feeder(const Feeder&) = delete;
    Feeder& operator=(const Feeder&) = delete;

    // A stream to render from now on, until it is retired.
    void add(std::shared_ptr<Stream> stream);
    // Look at the streams now.
    void wake();
    // Renders every stream ahead now, on the calling thread: for tools and tests that pull the
    // mix faster than it plays.
    void fillNow();

    // The time between two looks while something sounds: a fortieth of the ring.
    static constexpr std::chrono::milliseconds kInterval{20};

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::shared_ptr<Stream>> streams_;
    bool woken_ = false;
    bool quitting_ = false;
    std::thread thread_;
};

} // namespace sound
