#pragma once

#include "sound/FileKind.h"
#include "sound/Limits.h"

#include <QString>

#include <memory>

namespace sound {

// A sample file (MP3 through libmpg123, WAV and the other formats libsndfile reads) decoded
// piece by piece into interleaved stereo float frames at the output's rate, resampled with
// libsamplerate where the file's own rate differs. It holds one piece of the file at a time,
// whatever the file declares about its length.
class SampleDecoder {
public:
    // Opens the file, whose first bytes are `head` (headOf()), and checks that it is what its
    // name says and can be played at `outputRate`. On failure returns nothing and says why in
    // `error`.
    static std::unique_ptr<SampleDecoder> open(const SoundFile& file, const QByteArray& head, int outputRate,
                                               QString& error);
    ~SampleDecoder();
    SampleDecoder(const SampleDecoder&) = delete;
    SampleDecoder& operator=(const SampleDecoder&) = delete;

    // Decodes up to `frames` frames into `stereo`: the number written, 0 at the end of the file,
    // -1 when the file turns out broken (error() says why).
    int read(float* stereo, int frames);
    // Back to the beginning of the file, for the next pass.
    bool rewind();
    const QString& error() const { return error_; }

private:
    struct Parts;
    explicit SampleDecoder(std::unique_ptr<Parts> parts);
    bool refill();

    std::unique_ptr<Parts> parts_;
    QString error_;
};

} // namespace sound
