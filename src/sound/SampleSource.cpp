#include "sound/SampleSource.h"

#include "core/Log.h"

#include <algorithm>

namespace sound {
namespace {

constexpr int kHeadFrames = 4096;

} // namespace

std::unique_ptr<SampleSource> SampleSource::open(const SoundFile& file, const QByteArray& fileHead, int sampleRate,
                                                 QString& error)
{
    std::unique_ptr<SampleDecoder> decoder = SampleDecoder::open(file, fileHead, sampleRate, error);
    if (!decoder)
        return nullptr;
    std::vector<float> head(2 * kHeadFrames);
    const int frames = decoder->read(head.data(), kHeadFrames);
    if (frames < 0) {
        error = decoder->error();
        return nullptr;
    }
    if (frames == 0) {
        error = QStringLiteral("no sound in the file");
        return nullptr;
    }
    head.resize(2 * static_cast<std::size_t>(frames));
    const std::int64_t maxFrames = static_cast<std::int64_t>(kMaxSampleSeconds) * sampleRate;
    return std::unique_ptr<SampleSource>(new SampleSource(file.path, std::move(decoder), std::move(head), maxFrames));
}

SampleSource::SampleSource(const QString& path, std::unique_ptr<SampleDecoder> decoder, std::vector<float> head,
                           std::int64_t maxFrames)
    : path_(path), decoder_(std::move(decoder)), head_(std::move(head)), maxFrames_(maxFrames)
{
}

void SampleSource::warnOnce(const QString& problem)
{
    if (warned_)
        return;
    warned_ = true;
    qCWarning(lcSound).noquote().nospace() << "\"" << path_ << "\" " << problem;
}

void SampleSource::restart()
{
    rewind();
}

void SampleSource::rewind()
{
    passFrames_ = 0;
    headPos_ = 0;
    if (!decoderMoved_ || failed_)
        return; // a sound within its first piece plays again from memory
    head_.clear();
    decoderMoved_ = false;
    if (!decoder_->rewind()) {
        failed_ = true;
        warnOnce(QStringLiteral("cannot be played again: ") + decoder_->error());
    }
}

SoundSource::Rendered SampleSource::renderPass(float* stereo, int frames)
{
    if (failed_)
        return {0, true};
    // Neither is negative: a pass ends once it reaches maxFrames_.
    const int wanted = static_cast<int>(std::min<std::int64_t>(std::max(frames, 0), maxFrames_ - passFrames_));
    const std::size_t fromHead = std::min(static_cast<std::size_t>(wanted), head_.size() / 2 - headPos_);
    std::copy_n(head_.data() + 2 * headPos_, 2 * fromHead, stereo);
    headPos_ += fromHead;
    int written = static_cast<int>(fromHead);
    if (written < wanted) {
        const int decoded = decoder_->read(stereo + 2 * written, wanted - written);
        if (decoded < 0) {
            failed_ = true;
            warnOnce(QStringLiteral("stops part way: ") + decoder_->error());
            passFrames_ += written;
            return {written, true};
        }
        decoderMoved_ = decoderMoved_ || decoded > 0;
        written += decoded;
    }
    passFrames_ += written;
    if (passFrames_ >= maxFrames_) {
        warnOnce(QStringLiteral("plays only its first %1 seconds, as long as a sample may last").arg(kMaxSampleSeconds));
        return {written, true};
    }
    return {written, written < wanted};
}

bool SampleSource::renderTail(float*, int)
{
    return false;
}

} // namespace sound
