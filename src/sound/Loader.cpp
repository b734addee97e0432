#include "sound/Loader.h"

#include "core/Log.h"

#include <pthread.h>
#include <sched.h>

#include <exception>
#include <utility>

namespace sound {

Loader::Loader() : thread_(&Loader::run, this) {}

Loader::~Loader()
{
    if (!thread_.joinable())
        return;
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard guard(mutex_);
        dropped = stopLocked();
    }
    thread_.join();
}

std::deque<std::function<void()>> Loader::stopLocked()
{
    quitting_ = true;
    stopping_.store(true, std::memory_order_relaxed);
    wake_.notify_all();
    return std::exchange(jobs_, {});
}

bool Loader::finish(std::chrono::milliseconds patience)
{
    if (!thread_.joinable())
        return true;
    std::deque<std::function<void()>> dropped; // freed after the lock, on this thread
    {
        std::unique_lock lock(mutex_);
        dropped = stopLocked();
        if (!idle_.wait_for(lock, patience, [this] { return ended_; })) {
            thread_.detach();
            return false;
        }
    }
    thread_.join();
    return true;
}

void Loader::post(std::function<void()> job)
{
    {
        std::lock_guard guard(mutex_);
        if (quitting_)
            return;
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void Loader::waitUntilIdle()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return (jobs_.empty() && !busy_) || quitting_; });
}

void Loader::run()
{
    // Batch scheduling: the loader's long jobs never preempt the user-interface thread that
    // has just woken it; they take the time that is left.
    const sched_param batch{};
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &batch);

    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return !jobs_.empty() || quitting_; });
        if (quitting_)
            break;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        try {
            job();
        } catch (const std::exception& failure) {
            qCWarning(lcSound, "a sound could not be prepared: %s", failure.what());
        } catch (...) {
            qCWarning(lcSound, "a sound could not be prepared");
        }
        job = nullptr; // what the job held goes with it, on this thread
        lock.lock();
        busy_ = false;
        if (jobs_.empty())
            idle_.notify_all();
    }
    ended_ = true;
    idle_.notify_all();
}

} // namespace sound
