#include "sound/AudioEngine.h"

#include "core/Log.h"
#include "sound/AlsaLog.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace sound {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPreferredRate = 44100;
// A play sounds in the next period that the device asks the mix for, behind what the output
// already holds. On a PulseAudio server the device asks in short periods of 128 frames (2.9 ms),
// and the server is asked to hold 10 ms ahead of what it plays: a click then sounds about 11 ms
// after it is mixed, and a busy machine still has 7 ms to hand the server its next period in
// time. SDL by itself would ask the server to hold one period, which ties the two together:
// 11.6 ms periods, or a server run dry by every stall.
constexpr int kServerPeriod = 128;
constexpr int kServerBufferMs = 10;
// Other drivers hold a few periods of what they are given: longer periods there. PipeWire's own
// runs the whole desktop's audio graph in the shortest cycle that any of its streams asks for, so
// the program asks for one of 512 frames (11.6 ms), near the desktop's own; a sound card through
// ALSA plays one period while SDL mixes the next. They are powers of two, as SDL's drivers
// expect. A device that wants longer periods gets them, and the log says so once.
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

// Whether PipeWire has a sink to play on: one its session manager (WirePlumber) chose for new
// streams. Without one, SDL's open would wait forever for its stream to be linked, through SDL's
// pipewire driver or through PipeWire's PulseAudio service alike; the silent clock stands in
// until a sink comes. (SDL's PulseAudio driver is not asked: it reads its default sink while its
// own thread replaces it.)
bool pipewireHasDefaultSink()
{
    char* name = nullptr;
    SDL_AudioSpec spec{};
    const bool found = SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0;
    SDL_free(name);
    return found;
}

} // namespace

AudioEngine& AudioEngine::instance()
{
    static AudioEngine engine;
    return engine;
}

void AudioEngine::chooseServerBuffer()
{
    // libpulse reads this when a stream is made; a value it takes, the user set, is theirs.
    const bool set = qEnvironmentVariableIsSet("PULSE_LATENCY_MSEC");
    const QByteArray users = qgetenv("PULSE_LATENCY_MSEC");
    if (set && pulseLatencyMs(users))
        return;
    if (set)
        qCWarning(lcSound, "PULSE_LATENCY_MSEC=\"%s\" is not a number of milliseconds that libpulse takes: it is "
                           "taken as unset",
                  users.constData());
    // Only SDL's PulseAudio driver honours the request. Through ALSA's PulseAudio plug-in it would
    // undo the plug-in's own buffer, and the stream would hang: a user who chose another driver
    // than SDL's PulseAudio one gets no request.
    const QByteArray drivers = qgetenv("SDL_AUDIODRIVER");
    if (!drivers.isEmpty() && !drivers.startsWith("pulseaudio")) {
        if (set)
            qunsetenv("PULSE_LATENCY_MSEC");
        return;
    }
    qputenv("PULSE_LATENCY_MSEC", QByteArray::number(kServerBufferMs));
}

int AudioEngine::periodFor(const char* driver)
{
    // Short periods only where the server holds more than one of them: otherwise a stall of
    // 3 ms would be heard.
    const bool server = driver && std::strcmp(driver, "pulseaudio") == 0;
    return server && pulseLatencyMs(qgetenv("PULSE_LATENCY_MSEC")) ? kServerPeriod : kDevicePeriod;
}

// Starts SDL's audio on the driver that suits the sound server that is there now: PipeWire's own
// where PipeWire has a sink to play on (SDL by itself would take its PulseAudio service first);
// otherwise the driver that played before, the sound server's as a rule, as trying the others in
// turn would only fill the log with their complaints; at the first start SDL's own choice. A
// driver the user named in SDL_AUDIODRIVER goes before all of these.
bool AudioEngine::startSdlAudio(const std::string& lastDriver)
{
    const bool usersChoice = !qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER");
    bool pipewireWithoutSink = false;
    if (!usersChoice && socketIdentity(pipewireSocketPath())) {
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "pipewire", SDL_HINT_NORMAL);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
            if (pipewireHasDefaultSink())
                return true;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            pipewireWithoutSink = true;
        }
    }
    // A PulseAudio server of PipeWire's own has no sink either then.
    if (pipewireWithoutSink && servedByPipeWire(pulseSocketPath())) {
        SDL_SetError("PipeWire has no sink to play on (is its session manager, WirePlumber, running?)");
        return false;
    }
    std::string next = lastDriver;
    if (next == "pipewire")
        next = "pulseaudio"; // PipeWire's PulseAudio service, or a PulseAudio that replaced it
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, next.empty() ? nullptr : next.c_str(), SDL_HINT_NORMAL);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    // SDL's own choice, or the user's, may be PipeWire's driver too.
    const char* const driver = SDL_GetCurrentAudioDriver();
    if (driver && std::strcmp(driver, "pipewire") == 0 && !pipewireHasDefaultSink()) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetError("PipeWire has no sink to play on (is its session manager, WirePlumber, running?)");
        return false;
    }
    return true;
}

// A device taken into use: what it holds, and which server's socket to watch for a restart.
void AudioEngine::tookDevice(std::uint32_t device, const char* driver, int frames, int rate)
{
    const std::string_view name = driver ? driver : "";
    int behind = frames; // a sound card's second period; nothing behind SDL's dummy device
    if (name == "pulseaudio") {
        const std::optional<std::uint32_t> ms = pulseLatencyMs(qgetenv("PULSE_LATENCY_MSEC"));
        // Without a request SDL asks the server to hold one period.
        behind = ms ? static_cast<int>(std::min<std::uint64_t>(std::uint64_t(*ms) * std::uint64_t(rate) / 1000, 1 << 24))
                    : frames;
        serverSocketPath_ = pulseSocketPath();
    } else if (name == "pipewire") {
        serverSocketPath_ = pipewireSocketPath(); // one graph cycle of the period asked for
    } else {
        serverSocketPath_.clear();
        if (name == "dummy" || name == "disk")
            behind = 0;
    }
    serverSocket_ = socketIdentity(serverSocketPath_);
    periodFrames_ = frames;
    driver_ = std::string(name);
    device_ = device;
    openedDelayFrames_ = frames + behind;
    outputDelayFrames_ = openedDelayFrames_;
}

// Whether the device's sound server is no longer the one it was opened on: its socket is gone
// or was made anew. A server whose socket is kept for it (socket activation) is not seen here.
bool AudioEngine::serverReplaced() const
{
    return !serverSocketPath_.empty() && socketIdentity(serverSocketPath_) != serverSocket_;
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
    sdlStarted_ = startSdlAudio({});
    if (sdlStarted_) {
        SDL_AudioSpec obtained{};
        if (const SDL_AudioDeviceID device = openSdlDevice(kPreferredRate, true, obtained)) {
            rate = obtained.freq;
            tookDevice(device, SDL_GetCurrentAudioDriver(), obtained.samples, obtained.freq);
        }
    }
    if (device_ == 0) {
        periodFrames_ = kDevicePeriod;
        outputDelayFrames_ = periodFrames_.load();
        qCWarning(lcSound, "no sound device (%s): sound runs on a silent clock", SDL_GetError());
        outputMissed_ = true;
        lastLook_ = Clock::now();
    }

    mixer_ = std::make_unique<Mixer>(rate);
    mixer_->setWake([this] { wake(); });
    restAfterFrames_ = static_cast<std::uint64_t>(kRestAfterSeconds * rate);
    dropped_.resize(2 * static_cast<std::size_t>(periodFrames_.load()));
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
    // A hung or stalled device is left alone: closing it, or SDL's audio, could wait forever on
    // its driver.
    if (sdlStarted_ && hungDevices_.empty() && stalledDevice_ == 0)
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
    wanted.samples = static_cast<Uint16>(periodFor(SDL_GetCurrentAudioDriver()));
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
    bool stalled = false;
    {
        std::lock_guard mixing(self->deviceMix_);
        stalled = self->deviceStalled_.load(std::memory_order_acquire);
        if (!stalled) {
            self->mixer_->mix(stereo, frames);
            self->devicePeriods_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    if (stalled) {
        // Back from a stall: this period is silence, the next one the mix.
        std::fill_n(stereo, 2 * frames, 0.0f);
        self->stalledDeviceRan();
    }
}

void AudioEngine::stalledDeviceRan()
{
    {
        std::lock_guard guard(mutex_);
        stalledDeviceRan_ = true;
    }
    clockWake_.notify_all();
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
    // The clock thread first makes sure that the sound server is still the one the device plays
    // to: one started anew meanwhile would take nothing from this device.
    callbackWake_.wait(lock, [&] { return (plays_ != plays && playsChecked_ == plays_) || releaseCallback_ || quitting_; });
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
                    return quitting_ || !callbackResting_ || faultChanged_ || playsChecked_ != plays_;
                });
                if (quitting_)
                    break;
                if (faultChanged_) {
                    watchDevice(lock);
                } else if (callbackResting_ && playsChecked_ != plays_) {
                    checkServerAtWake(lock);
                } else if (!stirred) {
                    // A long quiet: the sound server may rest too. SDL lets go of it as well, and
                    // the next sound starts anew on whatever server is there then.
                    closeDevice(lock);
                    stopSdlAudio(lock);
                }
                watchesWithoutProgress_ = 0;
                periodsSeen_ = devicePeriods_.load(std::memory_order_relaxed);
                continue;
            }
            clockWake_.wait_for(lock, kWatchInterval, [this] { return quitting_ || callbackResting_ || faultChanged_; });
            if (!quitting_ && (!callbackResting_ || faultChanged_))
                watchDevice(lock);
            continue;
        }
        playsChecked_ = plays_;
        if (stalledDevice_ != 0 && stalledDeviceRan_) {
            takeBackStalledDevice(lock);
            continue;
        }
        if (mixer_->quietFor(restAfterFrames_)) {
            pulling_ = false;
            resting_ = true;
            const std::uint64_t plays = plays_;
            clockWake_.wait(lock, [&] { return quitting_ || plays_ != plays || (stalledDevice_ != 0 && stalledDeviceRan_); });
            resting_ = false;
            if (!quitting_ && plays_ != plays && Clock::now() >= lastLook_ + kPlayRetryGap) {
                if (stalledDevice_ != 0)
                    lookAtStalledDevice(lock);
                else
                    openDevice(lock); // the play may find a device again
            }
            continue;
        }
        if (Clock::now() >= lastLook_ + kRetryInterval) {
            if (stalledDevice_ != 0) {
                lookAtStalledDevice(lock);
                continue;
            }
            if (openDevice(lock))
                continue;
        }
        pullSilently(lock);
    }
}

// Clock thread, while the device plays. A device that SDL reports stopped (the sound server
// gone, the headset pulled out) is closed; one whose callback no longer runs is kept for its
// return (a suspended sink), and never closed, as closing it could wait forever on its driver.
// The silent clock then takes over.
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
    // SDL's PulseAudio driver may go on taking sound for a server that has gone.
    const bool replaced = serverReplaced();
    lock.lock();
    const bool gone = faulty || status == SDL_AUDIO_STOPPED || replaced;
    const bool hung = !gone && (status != SDL_AUDIO_PLAYING || watchesWithoutProgress_ >= kWatchesWithoutProgress);
    if (!gone && !hung)
        return;
    if (!gone) {
        stallDevice(lock);
        return;
    }
    qCWarning(lcSound, "the sound device is gone: sound goes on on a silent clock");
    outputMissed_ = true;
    closeDevice(lock);
    // SDL keeps what it knew of the old sound server: its audio is started anew for the next device.
    restartSdl_ = true;
    // A device found gone at a play after a quiet was often lost to a sound server that has been
    // restarted meanwhile: a new one is looked for at once, rather than after the usual interval.
    lastLook_ = Clock::now() - kRetryInterval;
}

// Clock thread: the device's callback has not run for a while, but SDL does not say the device
// is gone, as when its sink is suspended. It is kept, the silent clock takes the mix over between
// two of its periods, and no second device is opened meanwhile (it would stall the same way).
void AudioEngine::stallDevice(std::unique_lock<std::mutex>& lock)
{
    qCWarning(lcSound, "the sound device takes no sound: sound goes on on a silent clock until it does");
    outputMissed_ = true;
    stalledDevice_ = device_.exchange(0);
    stalledDeviceRan_ = false;
    lock.unlock();
    {
        std::lock_guard mixing(deviceMix_);
        deviceStalled_.store(true, std::memory_order_release);
    }
    lock.lock();
    outputDelayFrames_ = periodFrames_.load();
    lastLook_ = Clock::now();
}

// Clock thread, between two periods of the silent clock: the stalled device asks for sound again.
// When its sound server is another one by now, it is closed instead, and a new device opened.
void AudioEngine::takeBackStalledDevice(std::unique_lock<std::mutex>& lock)
{
    const std::uint32_t device = stalledDevice_;
    lock.unlock();
    const bool replaced = serverReplaced();
    lock.lock();
    stalledDevice_ = 0;
    stalledDeviceRan_ = false;
    pulling_ = false;
    watchesWithoutProgress_ = 0;
    periodsSeen_ = devicePeriods_.load(std::memory_order_relaxed);
    if (replaced) {
        lock.unlock();
        SDL_CloseAudioDevice(device);
        lock.lock();
        deviceStalled_.store(false, std::memory_order_release);
        restartSdl_ = true;
        openDevice(lock);
        return;
    }
    device_ = device;
    deviceStalled_.store(false, std::memory_order_release);
    outputDelayFrames_ = openedDelayFrames_;
    qCWarning(lcSound, "the sound device takes sound again: sound plays on it");
    outputMissed_ = false;
}

// Clock thread, at a look for a device while one is stalled. One that SDL now reports gone is
// closed; one whose sound server was replaced meanwhile will not come back and is left alone as
// hung. Either way another is looked for; a device merely suspended is waited for.
void AudioEngine::lookAtStalledDevice(std::unique_lock<std::mutex>& lock)
{
    const std::uint32_t device = stalledDevice_;
    lock.unlock();
    const bool stopped = SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_STOPPED;
    const bool replaced = serverReplaced();
    lock.lock();
    lastLook_ = Clock::now();
    if ((!stopped && !replaced) || stalledDevice_ != device || stalledDeviceRan_)
        return;
    stalledDevice_ = 0;
    lock.unlock();
    if (stopped)
        SDL_CloseAudioDevice(device);
    else
        SDL_PauseAudioDevice(device, 1); // its callback never runs again, beside the next device's
    lock.lock();
    if (!stopped)
        hungDevices_.push_back(device);
    deviceStalled_.store(false, std::memory_order_release);
    restartSdl_ = true;
    openDevice(lock);
}

// Clock thread, at a play while the device rests: the play sounds on the device when its sound
// server is still the one it was opened on; otherwise on a new device, opened at once, on the
// server that is there now (started anew, or another one in its place).
void AudioEngine::checkServerAtWake(std::unique_lock<std::mutex>& lock)
{
    const std::uint64_t plays = plays_;
    lock.unlock();
    const bool replaced = serverReplaced();
    lock.lock();
    if (!replaced) {
        playsChecked_ = plays;
        callbackWake_.notify_all();
        return;
    }
    qCWarning(lcSound, "the sound server was started anew: the output is opened again on it");
    playsChecked_ = plays;
    closeDevice(lock);
    restartSdl_ = true;
    if (!openDevice(lock))
        lastLook_ = Clock::now();
}

// Clock thread, the device closed after a long quiet: SDL lets go of the sound server too.
void AudioEngine::stopSdlAudio(std::unique_lock<std::mutex>& lock)
{
    if (!sdlStarted_ || !hungDevices_.empty() || stalledDevice_ != 0)
        return;
    lock.unlock();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    lock.lock();
    sdlStarted_ = false;
    outputDelayFrames_ = periodFrames_.load();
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

// Clock thread: looks for a sound device (again); false when there is none. A device that cannot
// be opened on SDL's audio as it stands (still tied to a sound server that went away) is looked
// for once more at once, on SDL's audio started anew. The first failure after sound was on a
// device is logged.
bool AudioEngine::openDevice(std::unique_lock<std::mutex>& lock)
{
    if (fault_ == OutputFault::Gone) {
        lastLook_ = Clock::now();
        return false;
    }
    const int rate = mixer_->sampleRate();
    const std::string lastDriver = driver_;
    SDL_AudioSpec obtained{};
    SDL_AudioDeviceID device = 0;
    const char* driver = nullptr;
    // SDL's audio cannot be stopped while it holds a device that does not answer.
    const bool canRestart = !sdlStarted_ || (hungDevices_.empty() && stalledDevice_ == 0);
    bool restart = !sdlStarted_ || (restartSdl_ && canRestart);
    bool up = sdlStarted_;
    for (;;) {
        const bool started = up;
        lock.unlock();
        if (restart) {
            if (started)
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
            up = startSdlAudio(lastDriver);
        }
        device = up ? openSdlDevice(rate, false, obtained) : 0;
        driver = device != 0 ? SDL_GetCurrentAudioDriver() : nullptr;
        lock.lock();
        sdlStarted_ = up;
        if (device != 0 || restart || !canRestart)
            break;
        restart = true;
    }
    if (device == 0) {
        if (!outputMissed_) {
            qCWarning(lcSound, "no sound device could be opened (%s): sound goes on on a silent clock", SDL_GetError());
            outputMissed_ = true;
        }
        restartSdl_ = true;
        lastLook_ = Clock::now();
        return false;
    }
    restartSdl_ = false;
    tookDevice(device, driver, obtained.samples, obtained.freq);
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
        std::chrono::duration<double>(static_cast<double>(periodFrames_.load()) / mixer_->sampleRate()));
    if (!pulling_) {
        deadline_ = Clock::now();
        pulling_ = true;
    }
    const int frames = periodFrames_;
    dropped_.resize(std::max(dropped_.size(), 2 * static_cast<std::size_t>(frames)));
    lock.unlock();
    mixer_->mix(dropped_.data(), frames);
    lock.lock();
    deadline_ += period;
    // After a stall (a device looked for in vain), time goes on from now rather than in a rush.
    deadline_ = std::max(deadline_, Clock::now() - 4 * period);
    clockWake_.wait_until(lock, deadline_, [this] { return quitting_ || (stalledDevice_ != 0 && stalledDeviceRan_); });
}

} // namespace sound
