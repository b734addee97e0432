#pragma once

#include "sound/MidiFile.h"
#include "sound/MidiParts.h"
#include "sound/MidiSynth.h"
#include "sound/SoundSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace sound {

// A MIDI file played live: its events are handed to the synth at their frames while the
// synth renders between them.
//
// The synth's SoundFont is shared with the other players' synths, and the loader may be reading
// an instrument into it: the piece then waits for it, while the ring ahead of it plays on.
class MidiSource final : public SoundSource {
public:
    // `instruments`: what preparing the piece pinned on `synth`; released with the piece.
    MidiSource(MidiSequence sequence, std::shared_ptr<MidiSynth> synth, MidiSynth::Instruments instruments);
    // Not while the synth renders.
    ~MidiSource() override;

    void restart() override;
    void rewind() override;
    Rendered renderPass(float* stereo, int frames) override;
    bool renderTail(float* stereo, int frames) override;
    bool holdsInstruments() const override { return true; }
    std::shared_ptr<const MidiParts> parts() const override { return parts_; }

private:
    MidiSequence sequence_;
    const std::shared_ptr<const MidiParts> parts_;
    std::shared_ptr<MidiSynth> synth_; // shared with the player's later MIDI files
    const MidiSynth::Instruments instruments_;
    std::uint64_t frame_ = 0;
    std::size_t nextEvent_ = 0;
    bool restartPending_ = false; // the synth is silenced at the next chunk it can have
};

} // namespace sound
