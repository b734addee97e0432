#include "sound/SampleDecoder.h"

#include "sound/PcmReaders.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace sound {
namespace {

// Samples (of all channels) read from the file at a time, and the most a piece may become once
// resampled: the memory a decoder holds, whatever the file.
constexpr int kPieceSamples = 4096;
// 36 dB over full scale.
constexpr float kMaxSampleLevel = 64.0f;

} // namespace

// What a decoder holds: the file's reader, the resampler and one piece of the file on its way
// from the one to the other.
struct SampleDecoder::Parts {
    ~Parts()
    {
        if (resampler)
            src_delete(resampler);
    }

    std::unique_ptr<PcmReader> reader;
    double ratio = 1;            // output rate / file rate
    std::size_t channels = 0;     // 1 or 2: what is kept of the file's channels
    std::size_t fileChannels = 0; // at least 1
    long piecesFrames = 0;       // frames of the file read at a time
    SRC_STATE* resampler = nullptr; // none where the rates are equal
    std::vector<float> piece;    // in the file's channels
    std::vector<float> kept;     // in `channels` channels
    std::vector<float> ready;    // at the output's rate, in `channels` channels
    std::size_t handedOut = 0;   // frames of `ready` already read
    bool fileEnded = false;
    bool ended = false;
};

SampleDecoder::SampleDecoder(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

SampleDecoder::~SampleDecoder() = default;

std::unique_ptr<SampleDecoder> SampleDecoder::open(const SoundFile& file, const QByteArray& head, int outputRate,
                                                   QString& error)
{
    if (file.kind != SoundKind::Mp3 && file.kind != SoundKind::Wav) {
        error = QStringLiteral("not an MP3 or WAV file");
        return nullptr;
    }
    auto parts = std::make_unique<Parts>();
    if (error = refusalBeforeOpening(file, head); !error.isEmpty())
        return nullptr;
    parts->reader = openPcmReader(file, error);
    if (!parts->reader) {
        error = refusalAfterOpening(file, head, error);
        return nullptr;
    }
    const PcmReader& reader = *parts->reader;
    // Refused here, before any buffer is sized for the hours of sound that a rate of 1 Hz or
    // 100 Hz would make of the file.
    parts->ratio = static_cast<double>(outputRate) / reader.rate();
    if (reader.rate() < kMinSampleRate || reader.rate() > kMaxSampleRate || !src_is_valid_ratio(parts->ratio)) {
        error = QStringLiteral("its sample rate of %1 Hz cannot be played").arg(reader.rate());
        return nullptr;
    }
    // The reader has checked that the file has at least one channel.
    parts->fileChannels = static_cast<std::size_t>(reader.channels());
    parts->channels = std::min<std::size_t>(parts->fileChannels, 2);
    // Pieces small enough that, resampled, they stay small too.
    parts->piecesFrames = std::max(16L, static_cast<long>(std::min(double(kPieceSamples / reader.channels()),
                                                                   kPieceSamples / parts->ratio)));
    if (parts->ratio != 1) {
        int status = 0;
        parts->resampler = src_new(SRC_SINC_FASTEST, static_cast<int>(parts->channels), &status);
        if (!parts->resampler) {
            error = QString::fromUtf8(src_strerror(status));
            return nullptr;
        }
    }
    const auto pieceFrames = static_cast<std::size_t>(parts->piecesFrames); // at least 16
    parts->piece.resize(pieceFrames * parts->fileChannels);
    parts->kept.resize(pieceFrames * parts->channels);
    return std::unique_ptr<SampleDecoder>(new SampleDecoder(std::move(parts)));
}

bool SampleDecoder::rewind()
{
    Parts& parts = *parts_;
    if (!parts.reader->rewind()) {
        error_ = QStringLiteral("the file cannot be read again from its beginning");
        return false;
    }
    if (parts.resampler)
        src_reset(parts.resampler);
    parts.ready.clear();
    parts.handedOut = 0;
    parts.fileEnded = parts.ended = false;
    return true;
}

// Decodes the next piece of the file into `ready`; at the end, the resampler's last frames.
bool SampleDecoder::refill()
{
    Parts& parts = *parts_;
    parts.ready.clear();
    parts.handedOut = 0;
    while (parts.ready.empty() && !parts.ended) {
        long frames = 0;
        std::size_t got = 0; // the same, as a count
        if (!parts.fileEnded) {
            frames = parts.reader->read(parts.piece.data(), parts.piecesFrames, error_);
            if (frames < 0)
                return false;
            got = static_cast<std::size_t>(frames);
            parts.fileEnded = frames == 0;
            // A mono file sounds on both sides; channels after the first two are left out.
            for (std::size_t i = 0; i < got; ++i) {
                for (std::size_t c = 0; c < parts.channels; ++c) {
                    const float sample = parts.piece[i * parts.fileChannels + c];
                    if (!std::isfinite(sample)) {
                        error_ = QStringLiteral("the file holds samples that are not numbers");
                        return false;
                    }
                    // A float file may pass full scale a little; far beyond it is no sound, and
                    // the resampler's sums would overflow.
                    if (std::abs(sample) > kMaxSampleLevel) {
                        error_ = QStringLiteral("the file holds samples far beyond full scale");
                        return false;
                    }
                    parts.kept[i * parts.channels + c] = sample;
                }
            }
        }
        if (!parts.resampler) {
            parts.ready.assign(parts.kept.data(), parts.kept.data() + got * parts.channels);
            parts.ended = parts.fileEnded;
            continue;
        }
        SRC_DATA data{};
        data.data_in = parts.kept.data();
        data.input_frames = frames;
        data.end_of_input = parts.fileEnded;
        data.src_ratio = parts.ratio;
        for (;;) {
            const std::size_t start = parts.ready.size();
            const auto room = static_cast<std::size_t>(std::ceil(static_cast<double>(data.input_frames) * parts.ratio)) + 64;
            parts.ready.resize(start + room * parts.channels);
            data.data_out = parts.ready.data() + start;
            data.output_frames = static_cast<long>(room);
            if (const int status = src_process(parts.resampler, &data); status != 0) {
                error_ = QString::fromUtf8(src_strerror(status));
                return false;
            }
            parts.ready.resize(start + static_cast<std::size_t>(data.output_frames_gen) * parts.channels);
            data.data_in += static_cast<std::size_t>(data.input_frames_used) * parts.channels;
            data.input_frames -= data.input_frames_used;
            if (data.output_frames_gen == 0 && (data.input_frames == 0 || data.input_frames_used == 0)) {
                // All taken in; at the end of the file, all given out too.
                parts.ended = parts.fileEnded;
                break;
            }
            if (data.input_frames == 0 && !parts.fileEnded)
                break;
        }
    }
    return true;
}

int SampleDecoder::read(float* stereo, int frames)
{
    Parts& parts = *parts_;
    int written = 0;
    while (written < frames) {
        const std::size_t available = parts.ready.size() / parts.channels - parts.handedOut;
        if (available == 0) {
            if (parts.ended)
                break;
            if (!refill())
                return -1;
            continue;
        }
        const int count = static_cast<int>(std::min(static_cast<std::size_t>(frames - written), available));
        const float* from = parts.ready.data() + parts.handedOut * parts.channels;
        float* to = stereo + 2 * written;
        if (parts.channels == 2) {
            std::copy_n(from, 2 * count, to);
        } else {
            for (int i = 0; i < count; ++i)
                to[2 * i] = to[2 * i + 1] = from[i];
        }
        written += count;
        parts.handedOut += static_cast<std::size_t>(count);
    }
    return written;
}

} // namespace sound
