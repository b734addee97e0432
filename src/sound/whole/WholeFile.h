#pragma once

#include "sound/FileKind.h"
#include "sound/Limits.h"

#include <QString>

#include <optional>
#include <vector>

// Whole sound files decoded into memory, for the tests, the benchmarks and the tools: the
// program itself plays every file piece by piece as it sounds.

// Decodes a whole sound file (.mid, .mp3 or .wav, chosen by its extension) with the same
// decoders the players use, into interleaved stereo float frames at `sampleRate`.
// A MIDI file is rendered through the General MIDI SoundFont up to its last event, release
// tails not included. Returns nothing, after one line on standard error, when the file is
// missing, unreadable or not a sound of its kind.
std::optional<std::vector<float>> decodeWholeFile(const QString& path, int sampleRate);

namespace sound {

// Decodes a whole sample file into memory (at most kMaxSampleSeconds). On failure, or once
// `cancelled` says so, returns nothing and says why in `error`. A file with no sound left after
// resampling is a failure.
std::optional<std::vector<float>> decodeSampleFile(const QString& path, SoundKind kind, int sampleRate, QString& error,
                                                   const Cancelled& cancelled = {});

} // namespace sound
