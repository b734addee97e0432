#pragma once

#include "sound/Feeder.h"
#include "sound/Limiter.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace sound {

class KeptInstruments;
class Voice;

// Adds up every voice into one interleaved stereo stream at one sample rate, and holds the sum
// under full scale (a music track and a sample together may pass it).
//
// The audio thread holds the lock while it mixes one period, copying each voice's sound out of
// the ring that the mixer's feeder thread keeps filled; the user-interface thread holds it only
// to flip a voice's state, and the loader thread only to hand a prepared sound to its voice,
// never while decoding or loading.
class Mixer {
public:
    explicit Mixer(int sampleRate);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int sampleRate() const { return sampleRate_; }
    Feeder& feeder() { return feeder_; }

    // Audio thread: the next `frames` frames of the mix.
    void mix(float* stereo, int frames);

    // How many frames have been mixed so far. A change a voice made before this was read
    // sounds from this frame on.
    std::uint64_t framesMixed() const { return framesMixed_.load(std::memory_order_acquire); }

    // True when no voice sounds or waits for its file to start, and none has for the last
    // `frames` frames mixed: the output may then rest.
    bool quietFor(std::uint64_t frames);

    // `wake` is called, on the calling thread and outside the lock, whenever a voice is told to
    // play: an output that rests starts again. Set once, before there are voices.
    void setWake(std::function<void()> wake) { wake_ = std::move(wake); }
    void wake()
    {
        if (wake_)
            wake_();
    }

    // A copy of what was mixed, for tests and measurements.
    struct Capture {
        std::uint64_t firstFrame = 0; // framesMixed() at the first captured frame
        std::vector<float> stereo;
    };
    // Keeps up to `maxFrames` frames mixed from now on (the memory is taken here, not while mixing).
    void startCapture(std::size_t maxFrames);
    Capture takeCapture();

private:
    friend class KeptInstruments;
    friend class Voice;
    std::unique_lock<std::mutex> lock() { return std::unique_lock<std::mutex>(mutex_); }
    void add(Voice* voice);
    void remove(Voice* voice);
    bool anyVoiceBusy() const;

    const int sampleRate_;
    std::function<void()> wake_;
    std::mutex mutex_;
    std::vector<Voice*> voices_;
    std::vector<KeptInstruments*> kept_;
    std::vector<float> scratch_; // one chunk of one voice
    Limiter limiter_;
    std::uint64_t lastBusyFrame_ = 0; // the end of the last period in which a voice was busy
    bool capturing_ = false;
    Capture capture_;
    std::atomic<std::uint64_t> framesMixed_ = 0;
    Feeder feeder_; // last, so that it ends first
};

} // namespace sound
