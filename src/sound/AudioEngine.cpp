#include "sound/AudioEngine.h"

#include "core/Log.h"
#include "sound/AlsaLog.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sound {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPreferredRate = 44100;
// A play sounds in the next period that the device asks the mix for, behind what the output
// already holds. On a sound server (PulseAudio, or PipeWire's PulseAudio service) the device asks
// in short periods of 128 frames (2.9 ms), and the server is asked to hold 10 ms ahead of what it
// plays: a click then sounds about 11 ms after it is mixed, and a busy machine still has 7 ms to
// hand the server its next period in time. SDL by itself would ask the server to hold one period,
// which ties the two together: 11.6 ms periods, or a server run dry by every stall.
constexpr int kServerPeriod = 128;
constexpr int kServerBufferMs = 10;
// Other drivers (a sound card directly through ALSA, PipeWire's own) hold a few periods of what
// they are given: longer periods there. They are powers of two, as SDL's drivers expect. A device
// that wants longer periods gets them, and the log says so once.
constexpr int kDevicePeriod = 512;
constexpr std::chrono::milliseconds kWatchInterval(250);
// A device whose callback has not run for this many watches is taken for lost.
constexpr int kWatchesWithoutProgress = 8;
// Quiet for this long, the output rests; resting for this long, the device is closed.
constexpr double kRestAfterSeconds = 1.0;
constexpr std::chrono::seconds kCloseAfter(10);
// How often a lost output is looked for while something sounds, and how soon after a look in
// vain a play looks again.
constexpr std::chrono::seconds kRetryInterval(2);
constexpr std::chrono::milliseconds kPlayRetryGap(500);
// How long the end of the program waits for a file that the loader is still reading.
constexpr std::chrono::milliseconds kLoaderPatience(500);

// What a loader stuck in a file that does not answer still uses when the program ends.
Loader* abandonedLoader = nullptr;
Mixer* abandonedMixer = nullptr;

} // namespace

AudioEngine& AudioEngine::instance()
{
    static AudioEngine engine;
    return engine;
}

void AudioEngine::chooseServerBuffer()
{
    // libpulse reads this when a stream is made; one the user set is theirs.
    if (!qEnvironmentVariableIsSet("PULSE_LATENCY_MSEC"))
        qputenv("PULSE_LATENCY_MSEC", QByteArray::number(kServerBufferMs));
}

int AudioEngine::periodFor(const char* driver)
{
    // Short periods only where the server holds more than one of them: otherwise a stall of
    // 3 ms would be heard.
    const bool server = driver && std::strcmp(driver, "pulseaudio") == 0;
    return server && qEnvironmentVariableIsSet("PULSE_LATENCY_MSEC") ? kServerPeriod : kDevicePeriod;
}

int AudioEngine::delayOf(const SDL_AudioSpec& obtained, const char* driver)
{
    int frames = obtained.samples;
    // libpulse holds what PULSE_LATENCY_MSEC asks for (see chooseServerBuffer).
    const bool server = driver && std::strcmp(driver, "pulseaudio") == 0;
    if (server && qEnvironmentVariableIsSet("PULSE_LATENCY_MSEC"))
        frames += static_cast<int>(std::lround(qEnvironmentVariableIntValue("PULSE_LATENCY_MSEC") * obtained.freq / 1000.0));
    return frames;
}

int AudioEngine::outputDelayFrames() const
{
    return device_.load() != 0 ? deviceDelayFrames_.load() : periodFrames_;
}

AudioEngine::AudioEngine()
{
    // The engine's threads log until it ends: the log category is made first, so that it
    // outlives the engine.
    lcSound();
    int rate = kPreferredRate;
    periodFrames_ = kDevicePeriod;

    keepAlsaMessagesOffStandardError();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "ROZUVURURI");
    SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, "ROZUVURURI");
    sdlStarted_ = SDL_Init(SDL_INIT_AUDIO) == 0;
    if (sdlStarted_) {
        periodFrames_ = periodFor(SDL_GetCurrentAudioDriver());
        SDL_AudioSpec obtained{};
        if (const SDL_AudioDeviceID device = openSdlDevice(kPreferredRate, true, obtained)) {
            rate = obtained.freq;
            periodFrames_ = obtained.samples;
            driver_ = SDL_GetCurrentAudioDriver();
            deviceDelayFrames_ = delayOf(obtained, driver_.c_str());
            device_ = device;
        }
    }
    if (device_ == 0) {
        periodFrames_ = kDevicePeriod;
        qCWarning(lcSound, "no sound device (%s): sound runs on a silent clock", SDL_GetError());
        outputMissed_ = true;
        lastLook_ = Clock::now();
    }

    mixer_ = std::make_unique<Mixer>(rate);
    mixer_->setWake([this] { wake(); });
    restAfterFrames_ = static_cast<std::uint64_t>(kRestAfterSeconds * rate);
    dropped_.resize(2 * static_cast<std::size_t>(periodFrames_));
    loader_ = std::make_unique<Loader>();
    if (device_ != 0)
        SDL_PauseAudioDevice(device_, 0);
    clock_ = std::thread(&AudioEngine::runClock, this);
}

AudioEngine::~AudioEngine()
{
    // A job that is still preparing a file hands it to the mixer: it ends first. One stuck in a
    // file that does not answer is left behind, with what it uses.
    const bool loaderEnded = loader_->finish(kLoaderPatience);
    if (!loaderEnded)
        qCWarning(lcSound, "the loader is still busy with a sound file: the program ends without waiting for it");
    {
        std::lock_guard guard(mutex_);
        quitting_ = true;
        releaseCallback_ = true;
    }
    callbackWake_.notify_all();
    clockWake_.notify_all();
    clock_.join();
    if (device_ != 0)
        SDL_CloseAudioDevice(device_);
    // A hung device is left alone: closing it, or SDL's audio, could wait forever on its driver.
    if (sdlStarted_ && hungDevices_.empty())
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (!loaderEnded) {
        abandonedLoader = loader_.release();
        abandonedMixer = mixer_.release();
    }
}

std::uint32_t AudioEngine::openSdlDevice(int rate, bool anyRate, SDL_AudioSpec& obtained)
{
    SDL_AudioSpec wanted{};
    wanted.freq = rate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(periodFrames_);
    wanted.callback = &AudioEngine::deviceCallback;
    wanted.userdata = this;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(
        nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_SAMPLES_CHANGE | (anyRate ? SDL_AUDIO_ALLOW_FREQUENCY_CHANGE : 0));
    static std::atomic<bool> largePeriodTold = false;
    if (device != 0 && obtained.samples > wanted.samples && !largePeriodTold.exchange(true))
        qCInfo(lcSound, "the sound device plays in periods of %d frames (%.1f ms): sounds start that much later",
               int(obtained.samples), 1000.0 * obtained.samples / obtained.freq);
    return device;
}

void AudioEngine::wake()
{
    {
        std::lock_guard guard(mutex_);
        ++plays_;
    }
    callbackWake_.notify_all();
    clockWake_.notify_all();
}

void AudioEngine::setOutputFault(OutputFault fault)
{
    {
        std::lock_guard guard(mutex_);
        fault_ = fault;
        faultChanged_ = true;
    }
    clockWake_.notify_all();
}

void AudioEngine::deviceCallback(void* engine, std::uint8_t* stream, int bytes)
{
    auto* self = static_cast<AudioEngine*>(engine);
    auto* stereo = reinterpret_cast<float*>(stream);
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    if (!self->restWhileQuiet()) {
        std::fill_n(stereo, 2 * frames, 0.0f);
        return;
    }
    self->mixer_->mix(stereo, frames);
    self->devicePeriods_.fetch_add(1, std::memory_order_relaxed);
}

// Device callback. While nothing sounds, waits for the next play instead of mixing silence, so
// that neither SDL's thread nor the sound server's stream ask for anything meanwhile. Returns
// false when the device is being closed: the period is then silence, mixed from nothing.
bool AudioEngine::restWhileQuiet()
{
    if (!mixer_->quietFor(restAfterFrames_))
        return true;
    std::unique_lock lock(mutex_);
    if (releaseCallback_ || quitting_)
        return false;
    // A play counted from here on wakes the wait; one made before is seen by quietFor().
    const std::uint64_t plays = plays_;
    if (!mixer_->quietFor(restAfterFrames_))
        return true;
    callbackResting_ = true;
    resting_ = true;
    clockWake_.notify_all();
    callbackWake_.wait(lock, [&] { return plays_ != plays || releaseCallback_ || quitting_; });
    callbackResting_ = false;
    const bool woken = !releaseCallback_ && !quitting_;
    if (woken)
        resting_ = false; // else the device closes, and the output goes on resting without it
    clockWake_.notify_all();
    return woken;
}

void AudioEngine::runClock()
{
    std::unique_lock lock(mutex_);
    while (!quitting_) {
        if (device_ != 0) {
            pulling_ = false;
            if (callbackResting_) {
                const bool stirred = clockWake_.wait_for(lock, kCloseAfter, [this] {
                    return quitting_ || !callbackResting_ || faultChanged_;
                });
                if (quitting_)
                    break;
                if (faultChanged_)
                    watchDevice(lock);
                else if (!stirred)
                    closeDevice(lock); // a long quiet: the sound server may rest too
                watchesWithoutProgress_ = 0;
                periodsSeen_ = devicePeriods_.load(std::memory_order_relaxed);
                continue;
            }
            clockWake_.wait_for(lock, kWatchInterval, [this] { return quitting_ || callbackResting_ || faultChanged_; });
            if (!quitting_ && (!callbackResting_ || faultChanged_))
                watchDevice(lock);
            continue;
        }
        if (mixer_->quietFor(restAfterFrames_)) {
            pulling_ = false;
            resting_ = true;
            const std::uint64_t plays = plays_;
            clockWake_.wait(lock, [&] { return quitting_ || plays_ != plays; });
            resting_ = false;
            if (!quitting_ && Clock::now() >= lastLook_ + kPlayRetryGap)
                openDevice(lock); // the play may find a device again
            continue;
        }
        if (Clock::now() >= lastLook_ + kRetryInterval && openDevice(lock))
            continue;
        pullSilently(lock);
    }
}

// Clock thread, while the device plays. A device that SDL reports stopped (the sound server
// gone, the headset pulled out) is closed; one whose callback no longer runs is paused and left
// alone, as closing it could wait forever on its driver. The silent clock then takes over.
void AudioEngine::watchDevice(std::unique_lock<std::mutex>& lock)
{
    const std::uint32_t device = device_;
    const bool faulty = fault_ != OutputFault::None;
    if (fault_ == OutputFault::Restarted)
        fault_ = OutputFault::None;
    faultChanged_ = false;
    const std::uint64_t periods = devicePeriods_.load(std::memory_order_relaxed);
    watchesWithoutProgress_ = periods == periodsSeen_ ? watchesWithoutProgress_ + 1 : 0;
    periodsSeen_ = periods;
    lock.unlock();
    const SDL_AudioStatus status = SDL_GetAudioDeviceStatus(device);
    lock.lock();
    const bool gone = faulty || status == SDL_AUDIO_STOPPED;
    const bool hung = !gone && (status != SDL_AUDIO_PLAYING || watchesWithoutProgress_ >= kWatchesWithoutProgress);
    if (!gone && !hung)
        return;
    qCWarning(lcSound, "the sound device is gone: sound goes on on a silent clock");
    outputMissed_ = true;
    if (gone) {
        closeDevice(lock);
    } else {
        hungDevices_.push_back(device);
        device_ = 0;
        releaseCallback_ = true;
        callbackWake_.notify_all();
        lock.unlock();
        SDL_PauseAudioDevice(device, 1);
        lock.lock();
        releaseCallback_ = false;
    }
    // SDL keeps what it knew of the old sound server: its audio is started anew for the next device.
    restartSdl_ = true;
    // A device found gone at a play after a quiet was often lost to a sound server that has been
    // restarted meanwhile: a new one is looked for at once, rather than after the usual interval.
    lastLook_ = gone ? Clock::now() - kRetryInterval : Clock::now();
}

void AudioEngine::closeDevice(std::unique_lock<std::mutex>& lock)
{
    const std::uint32_t device = device_.exchange(0);
    releaseCallback_ = true;
    callbackWake_.notify_all();
    lock.unlock();
    SDL_CloseAudioDevice(device);
    lock.lock();
    releaseCallback_ = false;
    callbackResting_ = false;
}

// Clock thread: looks for a sound device (again); false when there is none.
bool AudioEngine::openDevice(std::unique_lock<std::mutex>& lock)
{
    if (fault_ == OutputFault::Gone) {
        lastLook_ = Clock::now();
        return false;
    }
    const bool restart = !sdlStarted_ || (restartSdl_ && hungDevices_.empty());
    const bool started = sdlStarted_;
    const int rate = mixer_->sampleRate();
    lock.unlock();
    bool up = started;
    if (restart) {
        if (started)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // The driver that played before (the sound server's, as a rule) is the one to wait for;
        // trying the others in turn would only fill the log with their complaints.
        if (!driver_.empty())
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver_.c_str(), SDL_HINT_NORMAL);
        up = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    SDL_AudioSpec obtained{};
    const SDL_AudioDeviceID device = up ? openSdlDevice(rate, false, obtained) : 0;
    const char* const driver = device != 0 ? SDL_GetCurrentAudioDriver() : nullptr;
    lock.lock();
    sdlStarted_ = up;
    if (device == 0) {
        restartSdl_ = true;
        lastLook_ = Clock::now();
        return false;
    }
    restartSdl_ = false;
    driver_ = driver ? driver : "";
    deviceDelayFrames_ = delayOf(obtained, driver);
    device_ = device;
    watchesWithoutProgress_ = 0;
    periodsSeen_ = devicePeriods_.load(std::memory_order_relaxed);
    if (outputMissed_) {
        qCWarning(lcSound, "a sound device is there again: sound plays on it");
        outputMissed_ = false;
    }
    lock.unlock();
    SDL_PauseAudioDevice(device, 0);
    lock.lock();
    return true;
}

// Clock thread, without a device: mixes one period and drops it, in real time.
void AudioEngine::pullSilently(std::unique_lock<std::mutex>& lock)
{
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(periodFrames_) / mixer_->sampleRate()));
    if (!pulling_) {
        deadline_ = Clock::now();
        pulling_ = true;
    }
    lock.unlock();
    mixer_->mix(dropped_.data(), periodFrames_);
    lock.lock();
    deadline_ += period;
    // After a stall (a device looked for in vain), time goes on from now rather than in a rush.
    deadline_ = std::max(deadline_, Clock::now() - 4 * period);
    clockWake_.wait_until(lock, deadline_, [this] { return quitting_; });
}

} // namespace sound
