#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace sound {

// One channel message of a Standard MIDI File, placed on the output's frame clock.
struct MidiEvent {
    std::uint64_t frame = 0; // from the beginning of the pass
    std::uint8_t status = 0; // 0x80..0xEF: kind in the high nibble, channel in the low one
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint16_t track = 0; // the track it comes from: its MTrk chunk, counted from 0 in file order
};
static_assert(sizeof(MidiEvent) == 16, "a piece's events are counted at 16 bytes each (Limits.h)");

// A MIDI file ready to be played: all tracks merged in time order. A pass ends at the end
// of the longest track, release tails not included.
struct MidiSequence {
    std::vector<MidiEvent> events;
    std::uint64_t passFrames = 0;
    // Each track's name (its first track name event, as written), empty for a track without one.
    std::vector<QByteArray> trackNames;
};

// Reads a Standard MIDI File (format 0, 1 or 2) and times its channel messages at `sampleRate`
// frames per second, following the tempo map. A file with more than kMaxMidiEvents channel
// messages, or one whose pass lasts no time or longer than kMaxTrackSeconds, is refused.
// On failure returns nothing and says why in `error`.
std::optional<MidiSequence> parseMidiFile(const QByteArray& bytes, int sampleRate, QString& error);

} // namespace sound
