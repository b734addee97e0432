#include "sound/AudioEngine.h"

#include "core/Log.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace sound {
namespace {

constexpr int kPreferredRate = 44100;
constexpr int kPreferredPeriod = 512; // 11.6 ms at 44.1 kHz
constexpr std::chrono::milliseconds kWatchInterval(250);
// A device whose callback has not run for this many watches is taken for lost.
constexpr int kWatchesWithoutProgress = 8;

} // namespace

AudioEngine& AudioEngine::instance()
{
    static AudioEngine engine;
    return engine;
}

AudioEngine::AudioEngine()
{
    // The engine's threads log until it ends: the log category is made first, so that it
    // outlives the engine.
    lcSound();
    int rate = kPreferredRate;
    periodFrames_ = kPreferredPeriod;

    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "ROZUVURURI");
    sdlStarted_ = SDL_Init(SDL_INIT_AUDIO) == 0;
    if (sdlStarted_) {
        SDL_AudioSpec wanted{};
        wanted.freq = kPreferredRate;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 2;
        wanted.samples = kPreferredPeriod;
        wanted.callback = &AudioEngine::deviceCallback;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(
            nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        if (device != 0) {
            rate = obtained.freq;
            periodFrames_ = obtained.samples;
            device_ = device;
        }
    }
    if (device_ == 0)
        qCWarning(lcSound, "no sound device (%s): sound runs on a silent clock", SDL_GetError());

    mixer_ = std::make_unique<Mixer>(rate);
    loader_ = std::make_unique<Loader>();
    if (device_ != 0)
        SDL_PauseAudioDevice(device_, 0);
    clock_ = std::thread(&AudioEngine::runClock, this);
}

AudioEngine::~AudioEngine()
{
    // A job that is still preparing a file hands it to the mixer: it ends first.
    loader_.reset();
    {
        std::lock_guard guard(clockMutex_);
        quitting_ = true;
    }
    clockWake_.notify_all();
    clock_.join();
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
    // A lost device is left alone: closing it could wait forever on a hung driver.
    if (sdlStarted_ && lostDevice_ == 0)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioEngine::deviceCallback(void* engine, std::uint8_t* stream, int bytes)
{
    auto* self = static_cast<AudioEngine*>(engine);
    self->mixer_->mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
    self->devicePeriods_.fetch_add(1, std::memory_order_relaxed);
}

// Called by the clock thread every watch while there is a device. A device that SDL reports
// stopped (unplugged, sound server gone) or whose callback no longer runs is paused, which
// keeps its callback from running again, and the silent clock takes over.
bool AudioEngine::deviceStillPlays()
{
    const SDL_AudioDeviceID device = device_;
    const std::uint64_t periods = devicePeriods_.load(std::memory_order_relaxed);
    pollsWithoutProgress_ = periods == periodsSeen_ ? pollsWithoutProgress_ + 1 : 0;
    periodsSeen_ = periods;
    if (SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PLAYING && pollsWithoutProgress_ < kWatchesWithoutProgress)
        return true;
    SDL_PauseAudioDevice(device, 1);
    lostDevice_ = device;
    device_ = 0;
    qCWarning(lcSound, "the sound device is gone: sound goes on on a silent clock");
    return false;
}

void AudioEngine::runClock()
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(periodFrames_) / mixer_->sampleRate()));
    std::vector<float> dropped(2 * static_cast<std::size_t>(periodFrames_));
    Clock::time_point deadline = Clock::now();

    std::unique_lock lock(clockMutex_);
    while (!quitting_) {
        if (device_ != 0) {
            clockWake_.wait_for(lock, kWatchInterval, [this] { return quitting_; });
            if (quitting_ || deviceStillPlays())
                continue;
            deadline = Clock::now();
        }
        mixer_->mix(dropped.data(), periodFrames_);
        deadline += period;
        clockWake_.wait_until(lock, deadline, [this] { return quitting_; });
    }
}

} // namespace sound
