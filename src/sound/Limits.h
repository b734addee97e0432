#pragma once

#include <cstdint>
#include <functional>

namespace sound {

// What one sound file may cost. A sample is decoded piece by piece as it plays, holding one piece
// at a time; a MIDI file is read whole into its events before it plays. These bound the memory
// and the time that any file, however large or however its header lies, can take from the
// program. The program's own samples last about ten seconds and its tracks a minute or two;
// these leave room for far more.

// One pass of a sample (MP3 or WAV) lasts at most this long; the rest of the file is not played.
constexpr int kMaxSampleSeconds = 120;
// The sample rates a sample may have. Under 4 kHz a file holds nothing worth hearing, and a
// header that lies about its rate would make minutes of sound of every second of the file;
// over 768 kHz no sound file is made.
constexpr int kMinSampleRate = 4000;
constexpr int kMaxSampleRate = 768000;
// A MIDI file is read whole; real pieces take a few hundred kilobytes at most.
constexpr std::int64_t kMaxMidiFileBytes = 4 * 1024 * 1024;
// Channel messages of one MIDI file (16 bytes each once timed).
constexpr std::size_t kMaxMidiEvents = 1'000'000;
// One pass of a MIDI file.
constexpr int kMaxTrackSeconds = 60 * 60;

// Asked between the pieces of a long preparation on the loader thread: true once the result is
// no longer wanted (a newer file was set, the player went, the program ends).
using Cancelled = std::function<bool()>;

} // namespace sound
