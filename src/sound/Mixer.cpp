#include "sound/Mixer.h"

#include "sound/Voice.h"

#include <algorithm>

namespace sound {
namespace {

constexpr int kChunkFrames = Limiter::kMaxFrames;

} // namespace

Mixer::Mixer(int sampleRate) : sampleRate_(sampleRate), scratch_(2 * kChunkFrames), limiter_(sampleRate) {}

void Mixer::add(Voice* voice)
{
    std::lock_guard guard(mutex_);
    voices_.push_back(voice);
}

void Mixer::remove(Voice* voice)
{
    std::lock_guard guard(mutex_);
    voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

bool Mixer::anyVoiceBusy() const
{
    return std::any_of(voices_.begin(), voices_.end(), [](const Voice* voice) { return voice->busy(); });
}

bool Mixer::quietFor(std::uint64_t frames)
{
    std::lock_guard guard(mutex_);
    return !anyVoiceBusy() && framesMixed_.load(std::memory_order_relaxed) - lastBusyFrame_ >= frames;
}

void Mixer::mix(float* stereo, int frames)
{
    std::lock_guard guard(mutex_);
    // The device asks in int frames; the mixer counts frames mixed without a sign.
    const std::size_t period = frames > 0 ? static_cast<std::size_t>(frames) : 0;
    const std::uint64_t mixedBefore = framesMixed_.load(std::memory_order_relaxed);
    if (anyVoiceBusy())
        lastBusyFrame_ = mixedBefore + period;
    std::fill_n(stereo, 2 * period, 0.0f);
    for (int done = 0; done < frames;) {
        const int chunk = std::min(frames - done, kChunkFrames);
        for (Voice* voice : voices_)
            voice->mixInto(stereo + 2 * done, chunk, scratch_.data());
        limiter_.process(stereo + 2 * done, chunk);
        done += chunk;
    }

    if (capturing_) {
        const std::size_t room = (capture_.stereo.capacity() - capture_.stereo.size()) / 2;
        const std::size_t kept = std::min(period, room);
        capture_.stereo.insert(capture_.stereo.end(), stereo, stereo + 2 * kept);
    }
    framesMixed_.store(mixedBefore + period, std::memory_order_release);
}

void Mixer::startCapture(std::size_t maxFrames)
{
    std::vector<float> buffer;
    buffer.reserve(2 * maxFrames);
    std::lock_guard guard(mutex_);
    capture_ = Capture{framesMixed_.load(), std::move(buffer)};
    capturing_ = true;
}

Mixer::Capture Mixer::takeCapture()
{
    std::lock_guard guard(mutex_);
    capturing_ = false;
    return std::move(capture_);
}

} // namespace sound
