#pragma once

#include "sound/SoundSource.h"
#include "sound/Stream.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace sound {

class Loader;
class Mixer;

// One player's voice in the mixer: the sound it was given, how often one play repeats it
// (a play count of 0 repeats it until stop) and how loud it sounds.
//
// The public members belong to the user-interface thread and return at once. The file given to
// load() is opened on the loader thread, which renders its first frames into the voice's stream
// and hands the stream over under the mixer's lock; the mixer's feeder thread renders on, and
// the audio thread copies what is rendered into the mix. Before the loader opens the next file
// it retires the stream of the last one, so that the loader uses the voice's synth alone.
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
    // memory included) leaves the voice without a sound, after a line in the log (the loader's
    // UnplayableFiles: one for each failure, however often it is tried).
    void load(const QString& path);
    // 0: until stop(); a negative count counts as 1.
    void setPlayCount(int count);
    // Plays the sound from its beginning, playCount times in a row without a gap. While the file is
    // still being prepared, the play waits for it and starts in the first period after. A voice
    // without the sound of its file (it could not be played, or was let go of, see stop()) has the
    // file prepared again first, so that a file put right since then sounds now; without a file,
    // nothing.
    //
    // A play that waits for its file right after a stop (a click that cuts one sample for the
    // next: stop, load, play) lets the sound that was stopped go on until the new one starts, at
    // most kCutSoundsOnForMs, so that no silence lies between the two however long the loader takes
    // to be scheduled. A stop that no such play follows before the next period silences it there.
    void play();
    // A MIDI piece played a number of times lets go of its instruments when it is stopped (it was
    // cut short, or played out), and the next play() opens it again; one that plays until stop (the
    // background music, switched off) keeps them, to be switched on again at once, until another
    // voice loads a MIDI piece or a screen keeps a piece's instruments (KeptInstruments): then it
    // lets go of them too, and opens its file again at its play().
    void stop();
    // From play() until the last pass has ended, stop() or load() was called, or the file the play
    // waited for turned out unplayable.
    bool isPlaying() const { return playing_.load(std::memory_order_acquire); }

    // How long, at most, a stopped sound goes on while the play after it waits for its file.
    static constexpr int kCutSoundsOnForMs = 50;

    // Audio thread, called by the mixer: adds the voice's next `frames` frames to `stereo`.
    void mixInto(float* stereo, int frames, float* scratch);
    // Under the mixer's lock: the voice sounds, or a play waits for its file.
    bool busy() const { return active_ || startWhenPrepared_; }

    // Where the take that plays has got to, for following it along (HeardPosition). Takes the
    // mixer's lock for a moment.
    struct Progress {
        bool busy = false; // the voice sounds, or a play waits for its file
        // Of the take that plays: the frames the audio thread has mixed and where its last pass
        // ends; nothing while its first frames are not rendered yet.
        std::optional<Stream::Progress> take;
        std::shared_ptr<const MidiParts> parts; // of the sound that plays, when it is a MIDI piece
    };
    Progress progress() const;

    // How often the audio thread found the stream short of frames while it sounded (the
    // feeder fell behind): for tests and measurements.
    std::uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }

private:
    friend class KeptInstruments;
    struct Preparation;
    static void prepare(Preparation& preparation, std::uint64_t load, const QString& path, const SoundFile& file,
                        int sampleRate, std::shared_ptr<Stream> previous);
    static std::shared_ptr<Stream> open(Preparation& preparation, const SoundFile& file, int sampleRate,
                                        const Cancelled& cancelled, QString& error);
    [[nodiscard]] std::shared_ptr<Stream> takePrepared(std::shared_ptr<Stream> stream);
    void retireLater(std::shared_ptr<Stream> stream);
    static void retireOn(Loader& loader, std::shared_ptr<Stream> stream);
    bool withoutItsSound();
    [[nodiscard]] std::shared_ptr<Stream> startLocked();
    [[nodiscard]] std::shared_ptr<Stream> letGoOfCutLocked();
    void stopLocked();
    void mixCut(float* stereo, int frames, float* scratch);
    static std::vector<std::shared_ptr<Stream>> takeRestingPiecesLocked(Mixer& mixer, const Voice* except);

    Mixer& mixer_;
    Loader& loader_;
    const float gain_;
    int playCount_;
    QString file_;   // of the last load()
    // Shared with the jobs on the loader thread, which may outlive the voice.
    const std::shared_ptr<Preparation> preparation_;

    // Shared with the audio thread and the loader thread, under the mixer's lock.
    std::shared_ptr<Stream> stream_;
    bool preparing_ = false;         // the loader is preparing the sound of the last load()
    bool startWhenPrepared_ = false; // play() came before the sound was ready
    bool active_ = false;            // the audio thread plays take_ of the stream
    std::uint64_t take_ = 0;
    bool heard_ = false;             // take_ has given frames
    // The take that the last stop cut off, sounding on while a play waits for its file. Its
    // stream is let go of by the other threads, never by the audio thread (it frees memory).
    struct Cut {
        std::shared_ptr<Stream> stream;
        std::uint64_t take = 0;
        int framesLeft = 0; // of the time it may sound on
        bool over = true;   // the audio thread reads it no more
    };
    Cut cut_;
    std::atomic<bool> playing_ = false;
    std::atomic<std::uint64_t> underruns_ = 0;
};

} // namespace sound
