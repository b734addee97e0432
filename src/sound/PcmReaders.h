#pragma once

#include "sound/FileKind.h"

#include <QString>

#include <memory>

namespace sound {

// A file's own samples, interleaved in its own channels, at its own rate.
class PcmReader {
public:
    virtual ~PcmReader() = default;
    int channels() const { return channels_; }
    int rate() const { return rate_; }
    // Up to `frames` frames; 0 at the end; -1 on a failure, with the reason in `error`.
    virtual long read(float* samples, long frames, QString& error) = 0;
    virtual bool rewind() = 0;

protected:
    int channels_ = 0;
    int rate_ = 0;
};

// Opens the reader of the file's kind: libmpg123 for MP3, libsndfile for WAV (and whatever
// else it reads). On failure returns nothing and says why in `error`, in the decoder's words.
std::unique_ptr<PcmReader> openPcmReader(const SoundFile& file, QString& error);

} // namespace sound
