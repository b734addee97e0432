#pragma once

#include "sound/MidiParts.h"

#include <vector>

// Which picture of the orchestra screen plays each part of a MIDI piece, told by the piece itself:
// the part's track name where it names one of the screen's instruments (the Dutch names the
// screen uses, in any letter case: "Viool1", "Altviool", "de hobo", "2e viool"), else the General
// MIDI program its channel chose (40 violin, 41 viola, 42 cello, 43 double bass, 46 harp, 47
// timpani, 56 trumpet, 57 trombone, 58 tuba, 60 horn, 64 to 67 saxophones, 68 oboe, 70 bassoon,
// 71 clarinet, 72 piccolo, 73 flute). The percussion channel's programs are drum kits: a part
// there plays a picture only by its name.
//
// A violin part that does not say which violins it is ("Viool", or the violin program) is the
// first violins; a second such part is the second violins, unless the piece names its first or
// second violins itself, whose picture the others then leave to them.

// The picture control's name ("pic1viool") for each of `parts`, in their order; nullptr for a
// part that no picture plays.
std::vector<const char*> picturesOfParts(const std::vector<sound::MidiPart>& parts);

// When each picture is marked while the piece plays: while one of its parts sounds. A rest
// shorter than kBridgedRestSeconds (the gap between two notes played on) leaves the mark on.
struct PictureTimeline {
    const char* picture;
    std::vector<sound::MidiPart::Span> marked; // in time order, none empty, none touching the next
};
inline constexpr double kBridgedRestSeconds = 0.025;
// Only pictures that are ever marked, in the order in which they first are.
std::vector<PictureTimeline> markTimeline(const sound::MidiParts& parts, int sampleRate);
