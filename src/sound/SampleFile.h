#pragma once

#include "sound/Limits.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace sound {

enum class SoundKind { Midi, Mp3, Wav, Unknown };

// The kind of a sound file, told by its extension in any letter case (.mid, .mp3, .wav).
SoundKind soundKindOf(const QString& path);

// What the first bytes of a file show it to be ("a MIDI file", "a WAV file", "an empty file"),
// for the reason a file cannot be played; empty when they show nothing we know.
QString describeContent(const QByteArray& head);

// The first bytes of a file, enough for describeContent(); empty when it cannot be read.
QByteArray headOf(const QString& path);

// A sample file (MP3 through libmpg123, WAV and the other formats libsndfile reads) decoded
// piece by piece into interleaved stereo float frames at the output's rate, resampled with
// libsamplerate where the file's own rate differs. It holds one piece of the file at a time,
// whatever the file declares about its length.
class SampleDecoder {
public:
    // Opens the file and checks that it can be played at `outputRate`. On failure returns nothing
    // and says why in `error`.
    static std::unique_ptr<SampleDecoder> open(const QString& path, SoundKind kind, int outputRate, QString& error);
    ~SampleDecoder();
    SampleDecoder(const SampleDecoder&) = delete;
    SampleDecoder& operator=(const SampleDecoder&) = delete;

    // Decodes up to `frames` frames into `stereo`: the number written, 0 at the end of the file,
    // -1 when the file turns out broken (error() says why).
    int read(float* stereo, int frames);
    // Back to the beginning of the file, for the next pass.
    bool rewind();
    const QString& error() const { return error_; }
    // The length the file declares, in frames at the output's rate; it may be wrong, or 0.
    std::int64_t declaredFrames() const;
    // The file's own sample rate.
    int fileRate() const;

private:
    struct Parts;
    explicit SampleDecoder(std::unique_ptr<Parts> parts);
    bool refill();

    std::unique_ptr<Parts> parts_;
    QString error_;
};

// Decodes a whole sample file into memory (at most kMaxSampleSeconds). On failure, or once
// `cancelled` says so, returns nothing and says why in `error`. A file with no sound left after
// resampling is a failure.
std::optional<std::vector<float>> decodeSampleFile(const QString& path, SoundKind kind, int sampleRate, QString& error,
                                                   const Cancelled& cancelled = {});

} // namespace sound
