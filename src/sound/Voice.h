#pragma once

#include "sound/SoundSource.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

namespace sound {

class Loader;
class Mixer;

// One player's voice in the mixer: the sound it was given, how often one play repeats it
// (a play count of 0 repeats it until stop) and how loud it sounds.
//
// The public members belong to the user-interface thread and return at once. The file given to
// load() is prepared on the loader thread and handed over under the mixer's lock; the mixer
// renders the voice on the audio thread. The audio thread touches the sound (and its synth) only
// while the voice is active, and load() makes the voice inactive and takes its sound away before
// the loader starts on the next file, so the loader uses the synth alone.
class Voice {
public:
    // `volume` in hundredths of a decibel: 0 is full level, -200 is 2 dB lower. `playCount` 0
    // plays the sound over and over until stop(). The loader's jobs hand the prepared sounds to
    // `mixer`, so the loader must end before the mixer does.
    Voice(Mixer& mixer, Loader& loader, int playCount, int volume);
    ~Voice();
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    // Stops and drops the sound, then has `path` prepared for the next play(); a file still being
    // prepared for an earlier load() is never played, and its preparation stops at its next piece
    // of work. A file that cannot be played (or whose preparation fails in any way, running out of
    // memory included) leaves the voice without a sound, after one line in the log.
    void load(const QString& path);
    // 0: until stop(); a negative count counts as 1.
    void setPlayCount(int count);
    // Plays the sound from its beginning, playCount times in a row without a gap. While the file is still being
    // prepared, the play waits for it and starts in the first period after; without a sound, nothing.
    void play();
    void stop();
    // From play() until the last pass has ended, stop() or load() was called, or the file the play
    // waited for turned out unplayable.
    bool isPlaying() const { return playing_.load(std::memory_order_acquire); }

    // Audio thread, called by the mixer: adds the voice's next `frames` frames to `stereo`.
    void mixInto(float* stereo, int frames, float* scratch);
    // Under the mixer's lock: the voice sounds, or a play waits for its file.
    bool busy() const { return active_ || startWhenPrepared_; }

private:
    struct Preparation;
    static void prepare(Preparation& preparation, std::uint64_t load, const QString& path, const SoundFile& file,
                        int sampleRate);
    static std::unique_ptr<SoundSource> open(Preparation& preparation, const SoundFile& file, int sampleRate,
                                             const Cancelled& cancelled, QString& error);
    void takePrepared(std::unique_ptr<SoundSource> source);
    void stopLocked();

    Mixer& mixer_;
    Loader& loader_;
    const float gain_;
    int playCount_;
    // Shared with the jobs on the loader thread, which may outlive the voice.
    const std::shared_ptr<Preparation> preparation_;

    // Shared with the audio thread and the loader thread, under the mixer's lock.
    std::unique_ptr<SoundSource> source_;
    bool preparing_ = false;        // the loader is preparing the sound of the last load()
    bool startWhenPrepared_ = false; // play() came before the sound was ready
    int passesLeft_ = 0; // -1: until stop()
    bool active_ = false;
    bool restartPending_ = false;
    std::atomic<bool> playing_ = false;
};

} // namespace sound
