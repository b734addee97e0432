#pragma once

#include "sound/SoundSource.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace sound {

// A voice's sound on its way to the mixer. Its source renders ahead of the play position into
// a ring of three quarters of a second: the loader thread renders the first frames before it
// hands the stream to its voice, the mixer's feeder thread renders the rest while it plays, and
// the audio thread only copies out of the ring. A click therefore sounds in the first period
// after the file's first frames exist, however long the whole file takes to decode, and nothing
// but the ring is held in memory.
//
// One play from the beginning is a take. Between plays the stream holds the beginning of the
// next take ready (a tenth of a second, and no further than the end of the first pass); start()
// starts that take, so that it sounds at once, and the feeder renders on. A play while a take
// sounds, or after it, asks for a new take from the beginning.
class Stream {
public:
    static constexpr int kRingFrames = 32768; // 743 ms at 44.1 kHz
    static constexpr int kReadyFrames = 4096; // the beginning rendered before a play
    static constexpr int kChunkFrames = 1024; // rendered at a time; retire() waits for one chunk

    explicit Stream(std::unique_ptr<SoundSource> source);
    ~Stream();
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    // Producer side: the loader thread until the hand-over, the feeder thread after it.

    // Renders ahead as far as the stream wants: a started take up to a full ring, the next take
    // its ready beginning. True while the stream wants another look soon: a started take, until
    // it has been played out and the next one's beginning is ready.
    bool fill();
    // Takes the source away: no thread renders it after this returns (it waits for a chunk
    // being rendered). The source is the caller's, to free when it suits.
    std::unique_ptr<SoundSource> retire();

    // Any thread: the stream is no longer wanted and is rendered no further. Returns at once;
    // retire() still takes the source away.
    void abandon() { retired_.store(true, std::memory_order_release); }
    bool retired() const { return retired_.load(std::memory_order_acquire); }
    // Whether its source keeps instruments loaded (see SoundSource).
    bool holdsInstruments() const { return holdsInstruments_; }
    // Its source's parts, when it is a MIDI piece (see SoundSource); any thread.
    const std::shared_ptr<const MidiParts>& parts() const { return parts_; }

    // User-interface side, under the mixer's lock (the audio thread calls rest() too, also
    // under it).

    // Starts a take of `passes` passes (0: until stop) and returns its number: the ready one
    // if it was not played yet, or else a new one.
    std::uint64_t start(int passes);
    // The take stopped or ended: the beginning of the next one is rendered, ready for a play.
    void rest();

    // Audio thread, under the mixer's lock.
    struct Read {
        int frames;         // copied to the front of the buffer
        bool lastPassEnded; // the take's last pass ended at or before the last frame copied
        bool ended;         // nothing more of the take will come: its passes and its tail are out
    };
    // Up to `frames` frames of take `take`; none while the take's first frames do not exist yet.
    Read read(std::uint64_t take, float* stereo, int frames);

    // Under the mixer's lock, any thread: how far the audio thread has read take `take`, counted
    // in frames of the take from its beginning; nothing while the ring does not hold the take.
    struct Progress {
        std::uint64_t read = 0;
        std::optional<std::uint64_t> lastPassEnd; // where its last pass ends, once that is rendered
    };
    std::optional<Progress> progress(std::uint64_t take) const;

private:
    enum class Phase { Pass, AwaitingStart, Tail, Done };

    bool fillChunk();
    void beginTake(std::uint64_t take);
    void afterPass();
    void endPasses();
    void finish();
    void push(const float* stereo, int frames);

    // Producer only, under producer_.
    std::mutex producer_;
    std::unique_ptr<SoundSource> source_;
    std::uint64_t take_ = 0; // the take being rendered
    Phase phase_ = Phase::Done;
    int passesLeft_ = 0;
    bool rewound_ = false; // the last frames asked for were the beginning of a pass
    std::vector<float> chunk_;

    // The ring: written_ moves on with the producer, read_ with the audio thread, except when the
    // producer begins a take (the audio thread then reads no older take).
    const std::unique_ptr<float[]> ring_;
    std::atomic<std::uint64_t> written_ = 0;
    std::atomic<std::uint64_t> read_ = 0;
    // The take whose frames the ring holds from read_ on; where its last pass ends, and where its
    // sound ends (each position is valid for the take stored after it).
    std::atomic<std::uint64_t> takeRendered_ = 0;
    std::atomic<std::uint64_t> takeBegan_ = 0; // where the ring holds the first frame of takeRendered_
    std::atomic<std::uint64_t> lastPassEnd_ = 0;
    std::atomic<std::uint64_t> lastPassTake_ = 0;
    std::atomic<std::uint64_t> endAt_ = 0;
    std::atomic<std::uint64_t> endTake_ = 0;

    // Set under the mixer's lock, read by the producer.
    std::atomic<std::uint64_t> requested_ = 1; // the take the producer should render
    std::atomic<std::uint64_t> started_ = 0;   // the take that plays or played last
    std::atomic<int> passes_ = 1;              // of the started take
    std::atomic<bool> retired_ = false;
    const bool holdsInstruments_;
    const std::shared_ptr<const MidiParts> parts_;
};

} // namespace sound
