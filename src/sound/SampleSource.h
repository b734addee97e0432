#pragma once

#include "sound/FileKind.h"
#include "sound/SampleDecoder.h"
#include "sound/SoundSource.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace sound {

// An MP3 or WAV sample, decoded piece by piece as it is played, at the output's rate. A pass
// lasts at most kMaxSampleSeconds; a file found broken part way through ends its pass there.
class SampleSource final : public SoundSource {
public:
    // Opens the file, whose first bytes are `head`, and decodes its first piece. Nothing, and why
    // in `error`, when the file cannot be played or has no sound at its beginning.
    static std::unique_ptr<SampleSource> open(const SoundFile& file, const QByteArray& head, int sampleRate,
                                              QString& error);

    void restart() override;
    void rewind() override;
    Rendered renderPass(float* stereo, int frames) override;
    bool renderTail(float* stereo, int frames) override;

private:
    SampleSource(const QString& path, std::unique_ptr<SampleDecoder> decoder, std::vector<float> head,
                 std::int64_t maxFrames);
    void warnOnce(const QString& problem);

    const QString path_;
    std::unique_ptr<SampleDecoder> decoder_;
    std::vector<float> head_;   // the first piece, decoded by open()
    std::size_t headPos_ = 0;   // frames of head_ handed out in this pass
    bool decoderMoved_ = false; // the decoder gave frames after head_
    const std::int64_t maxFrames_;
    std::int64_t passFrames_ = 0; // handed out in this pass
    bool failed_ = false;       // the decoder cannot go on: passes end where they are
    bool warned_ = false;
};

} // namespace sound
