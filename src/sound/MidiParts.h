#pragma once

#include "sound/MidiFile.h"

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace sound {

// The parts of a MIDI piece and when each of them sounds, read from the very events the synth is
// given: for a screen that shows who plays while the piece plays.
//
// A part is what one track plays on one channel with one instrument: a track that changes its
// channel's program plays a new part from then on. A part sounds from a note's start until the
// last of its notes is released (a note off, or a channel's "all notes off" or "all sound off"),
// whatever the notes' release tails ring on. A note that is released where it starts sounds not
// at all; one still held at the end of the pass is released there.
struct MidiPart {
    // Frames of a pass, from `from` up to but not including `to`.
    struct Span {
        std::uint64_t from = 0;
        std::uint64_t to = 0;
        bool operator==(const Span&) const = default;
    };

    std::uint16_t track = 0;
    QByteArray trackName; // as written; empty when the track has none
    int channel = 0;      // 0 to 15; 9 is General MIDI's percussion
    int program = 0;      // the channel's General MIDI program, 0 to 127 (on channel 9 a drum kit)
    std::vector<Span> sounding; // in time order, none empty, none touching the next
};

struct MidiParts {
    std::vector<MidiPart> parts; // by track, then channel, then first note; each sounds at least once
    std::uint64_t passFrames = 0;
};

MidiParts partsOf(const MidiSequence& sequence);

} // namespace sound
