#pragma once

#include "sound/Loader.h"
#include "sound/Mixer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SDL_AudioSpec;

namespace sound {

// The program's one audio output: a mixer that every player's voice joins, a clock that
// pulls the mix in periods of a few milliseconds, and the loader thread that prepares the
// players' files.
//
// The clock is a sound device opened through SDL (float stereo, 44.1 kHz or what the device
// prefers). Where there is no device, or the device goes away, the engine's own thread pulls
// the mix in real time and drops it, so that players behave the same without sound; a device
// that is there again (the sound server restarted, the headset plugged back in) is taken at the
// next play, or within a few seconds while something sounds.
//
// While no player sounds the output rests: a second after the last sound the device's callback
// waits for the next play instead of mixing silence, so that none of the program's sound threads
// runs, and the play wakes it within a period; after ten more quiet seconds the device is closed,
// so that the sound server can rest too, and the next play opens it again.
// Created on first use, it lives until the program ends.
class AudioEngine {
public:
    static AudioEngine& instance();

    // Asks a sound server for the buffer that the engine's short periods need (see the
    // engine's source), unless the user asked for another. The program calls it first thing, before
    // any thread runs: it sets an environment variable.
    static void chooseServerBuffer();

    Mixer& mixer() { return *mixer_; }
    Loader& loader() { return *loader_; }

    // Whether a sound device is open (it may be resting); otherwise the silent clock stands in.
    bool hasDevice() const { return device_.load() != 0; }
    // The SDL device that plays the mix, 0 when there is none.
    std::uint32_t deviceId() const { return device_.load(); }
    // Frames per period of the clock.
    int periodFrames() const { return periodFrames_; }
    // How long after the mixer makes a frame that frame is heard, in frames: the device's buffer
    // that SDL granted and the buffer the sound server was asked to hold; on the silent clock,
    // one period.
    int outputDelayFrames() const;
    // True while nothing pulls the mix, because nothing has sounded for a while.
    bool isResting() const { return resting_.load(); }

    // For tests: the output fails as a real one can. Gone: the device in use stops taking sound,
    // as when the sound server quits or the headset is pulled out, and no device can be opened;
    // Restarted: the device in use stops taking sound, but a new one can be opened at once, as
    // when the sound server was restarted while the output rested; None: an output is there again.
    enum class OutputFault { None, Gone, Restarted };
    void setOutputFault(OutputFault fault);

private:
    AudioEngine();
    ~AudioEngine();

    static int periodFor(const char* driver);
    static int delayOf(const SDL_AudioSpec& obtained, const char* driver);
    std::uint32_t openSdlDevice(int rate, bool anyRate, SDL_AudioSpec& obtained);
    void wake();
    static void deviceCallback(void* engine, std::uint8_t* stream, int bytes);
    bool restWhileQuiet();
    void runClock();
    void watchDevice(std::unique_lock<std::mutex>& lock);
    void closeDevice(std::unique_lock<std::mutex>& lock);
    bool openDevice(std::unique_lock<std::mutex>& lock);
    void pullSilently(std::unique_lock<std::mutex>& lock);

    std::unique_ptr<Mixer> mixer_;
    std::unique_ptr<Loader> loader_;
    int periodFrames_ = 0;
    std::uint64_t restAfterFrames_ = 0;
    bool sdlStarted_ = false;
    std::atomic<std::uint32_t> device_ = 0;
    std::atomic<int> deviceDelayFrames_ = 0; // of the device in device_, set before it
    std::atomic<std::uint64_t> devicePeriods_ = 0;
    std::atomic<bool> resting_ = false;

    // Shared by the clock thread, the device's callback and wake(); SDL is only ever called by
    // one thread at a time, never with this lock held.
    std::mutex mutex_;
    std::condition_variable clockWake_;
    std::condition_variable callbackWake_;
    bool quitting_ = false;
    std::uint64_t plays_ = 0;        // counts the plays that woke the output
    bool callbackResting_ = false;   // the device's callback waits for a play
    bool releaseCallback_ = false;   // the device is being closed: its callback must not wait
    OutputFault fault_ = OutputFault::None;
    bool faultChanged_ = false;

    // Clock thread only (and the constructor and destructor, before and after it runs).
    std::vector<std::uint32_t> hungDevices_; // stopped taking sound without saying so; never closed
    bool restartSdl_ = false;                // SDL's audio is started anew before the next device
    std::string driver_;                     // SDL's driver of the last device that played
    bool outputMissed_ = false;              // the log said that sound goes on without a device
    std::chrono::steady_clock::time_point lastLook_; // the last time no device was found
    bool pulling_ = false;                   // the silent clock runs
    std::chrono::steady_clock::time_point deadline_;
    std::vector<float> dropped_;
    std::uint64_t periodsSeen_ = 0;
    int watchesWithoutProgress_ = 0;
    std::thread clock_;
};

} // namespace sound
