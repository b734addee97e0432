#include "sound/Feeder.h"

#include "sound/Stream.h"

#include <algorithm>
#include <utility>

namespace sound {

Feeder::Feeder() : thread_(&Feeder::run, this) {}

Feeder::~Feeder()
{
    {
        std::lock_guard guard(mutex_);
        quitting_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void Feeder::add(std::shared_ptr<Stream> stream)
{
    {
        std::lock_guard guard(mutex_);
        streams_.push_back(std::move(stream));
        woken_ = true;
    }
    wake_.notify_one();
}

void Feeder::wake()
{
    {
        std::lock_guard guard(mutex_);
        woken_ = true;
    }
    wake_.notify_one();
}

void Feeder::fillNow()
{
    std::vector<std::shared_ptr<Stream>> streams;
    {
        std::lock_guard guard(mutex_);
        streams = streams_;
    }
    for (const std::shared_ptr<Stream>& stream : streams)
        stream->fill();
}

void Feeder::run()
{
    std::vector<std::shared_ptr<Stream>> streams;
    bool sounding = false;
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto looked = [this] { return woken_ || quitting_; };
        if (sounding)
            wake_.wait_for(lock, kInterval, looked);
        else
            wake_.wait(lock, looked);
        if (quitting_)
            break;
        woken_ = false;
        std::erase_if(streams_, [](const std::shared_ptr<Stream>& stream) { return stream->retired(); });
        streams = streams_;
        lock.unlock();
        sounding = false;
        for (const std::shared_ptr<Stream>& stream : streams)
            sounding |= stream->fill();
        streams.clear(); // a stream retired meanwhile may be freed here, on this thread
        lock.lock();
    }
}

} // namespace sound
