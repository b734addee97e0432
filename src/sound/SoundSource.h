#pragma once

#include "sound/Limits.h"
#include "sound/MidiSynth.h"
#include "sound/FileKind.h"

#include <QString>

#include <memory>
#include <optional>

namespace sound {

struct MidiParts;

// A sound that a voice plays, pass after pass. Its members are called by one thread at a time
// (the loader for the first frames, then the mixer's feeder), ahead of the play position.
class SoundSource {
public:
    struct Rendered {
        int frames;     // interleaved stereo frames written
        bool passEnded; // the pass ended with the last of them
    };

    virtual ~SoundSource() = default;

    // Back to the beginning for a new play; whatever still sounds ends at once.
    virtual void restart() = 0;
    // The next pass follows the previous one without a gap.
    virtual void rewind() = 0;
    // Up to `frames` frames of the current pass.
    virtual Rendered renderPass(float* stereo, int frames) = 0;
    // After the last pass, what still rings out (`frames` frames); false, writing nothing, once all is quiet.
    virtual bool renderTail(float* stereo, int frames) = 0;
    // Whether the sound keeps instruments loaded (megabytes) for as long as it is there.
    virtual bool holdsInstruments() const { return false; }
    // A MIDI piece's parts and when each sounds (see MidiParts); nothing for a sample.
    virtual std::shared_ptr<const MidiParts> parts() const { return nullptr; }
};

// Opens a found file for playing at `sampleRate`. Its first bytes are read once, and decide with
// its kind whether it is what its name says; then a sample is decoded as it plays (its first piece
// now), a MIDI file is played on `synth`, which is made when it is first needed, with its
// instruments read now. A MIDI file can take a quarter of a second; it stops early once
// `cancelled` says so. The synth must not be rendering meanwhile. On failure returns nothing and says why in `error`.
std::unique_ptr<SoundSource> openSoundFile(const SoundFile& file, int sampleRate, std::shared_ptr<MidiSynth>& synth,
                                           QString& error, const Cancelled& cancelled = {});

// A found MIDI file read whole and parsed, the General MIDI default instruments chosen where
// it chooses none (see MidiSynth::chooseDefaultInstruments).
std::optional<MidiSequence> readMidiFile(const SoundFile& found, int sampleRate, QString& error);

} // namespace sound
