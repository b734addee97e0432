#include "sound/SampleFile.h"

#include <QFile>
#include <QFileInfo>

#include <mpg123.h>
#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace sound {
namespace {

// Samples (of all channels) read from the file at a time, and the most a piece may become once
// resampled: the memory a decoder holds, whatever the file.
constexpr int kPieceSamples = 4096;
constexpr int kPieceFrames = 4096; // frames decodeSampleFile() asks for at a time
// More frames than a file's bytes can hold in any usual coding (MP3 at its lowest bit rate holds
// 8 frames a byte): room beyond it is only taken when the sound turns out to need it.
constexpr std::int64_t kFramesPerByteAtMost = 16;
// 36 dB over full scale.
constexpr float kMaxSampleLevel = 64.0f;
constexpr qint64 kHeadBytes = 16;

const QString kMidiContent = QStringLiteral("a MIDI file");
const QString kWavContent = QStringLiteral("a WAV file");
const QString kMp3Content = QStringLiteral("an MP3 file");

QString underItsName(const QString& content, const QString& path)
{
    return QStringLiteral("%1 under a .%2 name").arg(content, QFileInfo(path).suffix());
}

// A file's own samples, interleaved in its own channels, at its own rate.
class PcmReader {
public:
    virtual ~PcmReader() = default;
    int channels() const { return channels_; }
    int rate() const { return rate_; }
    // Up to `frames` frames; 0 at the end; -1 on a failure, with the reason in `error`.
    virtual long read(float* samples, long frames, QString& error) = 0;
    virtual bool rewind() = 0;
    // The number of frames the file declares, 0 when it does not say.
    virtual std::int64_t declaredFrames() const = 0;

protected:
    int channels_ = 0;
    int rate_ = 0;
};

class Mp3Reader final : public PcmReader {
public:
    static std::unique_ptr<PcmReader> open(const QString& path, QString& error)
    {
        int status = MPG123_OK;
        std::unique_ptr<Mp3Reader> reader(new Mp3Reader(mpg123_new(nullptr, &status)));
        mpg123_handle* mp3 = reader->mp3_;
        if (!mp3) {
            error = QString::fromUtf8(mpg123_plain_strerror(status));
            return nullptr;
        }
        // Failures come back as status codes. An ID3 tag is skipped unread: its header may claim
        // up to 256 MB, which mpg123 would otherwise set aside to read the tag into.
        mpg123_param(mp3, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_SKIP_ID3V2, 0);
        // Float samples at the file's own rate; resampling is left to libsamplerate.
        mpg123_format_none(mp3);
        const long* rates = nullptr;
        size_t rateCount = 0;
        mpg123_rates(&rates, &rateCount);
        for (size_t i = 0; i < rateCount; ++i)
            mpg123_format(mp3, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

        reader->path_ = QFile::encodeName(path);
        if (!reader->start(error))
            return nullptr;
        return reader;
    }

    ~Mp3Reader() override { mpg123_delete(mp3_); }

    long read(float* samples, long frames, QString& error) override
    {
        const std::size_t frameBytes = channels_ * sizeof(float);
        // mpg123 hands out whole MPEG frames; a call that gives nothing is asked again, a few times.
        for (int attempt = 0; attempt < 16; ++attempt) {
            size_t bytes = 0;
            const int status = mpg123_read(mp3_, reinterpret_cast<unsigned char*>(samples), frames * frameBytes, &bytes);
            if (status == MPG123_NEW_FORMAT) {
                long rate = 0;
                int channels = 0;
                int encoding = 0;
                mpg123_getformat(mp3_, &rate, &channels, &encoding);
                if (rate != rate_ || channels != channels_) {
                    error = QStringLiteral("the audio format changes in the middle of the file");
                    return -1;
                }
            } else if (status != MPG123_OK && status != MPG123_DONE) {
                error = QString::fromUtf8(mpg123_strerror(mp3_));
                return -1;
            }
            if (bytes >= frameBytes || status == MPG123_DONE)
                return static_cast<long>(bytes / frameBytes);
        }
        return 0;
    }

    // Opened anew rather than sought: a seek keeps some of the decoder's state from before, and
    // the first frames would differ a little from the first pass.
    bool rewind() override
    {
        const int rate = rate_;
        const int channels = channels_;
        mpg123_close(mp3_);
        QString error;
        return start(error) && rate_ == rate && channels_ == channels;
    }

    std::int64_t declaredFrames() const override { return std::max<std::int64_t>(mpg123_length(mp3_), 0); }

private:
    explicit Mp3Reader(mpg123_handle* mp3) : mp3_(mp3) {}

    bool start(QString& error)
    {
        if (mpg123_open(mp3_, path_.constData()) != MPG123_OK) {
            error = QString::fromUtf8(mpg123_strerror(mp3_));
            return false;
        }
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        if (mpg123_getformat(mp3_, &rate, &channels, &encoding) != MPG123_OK || channels < 1) {
            error = QStringLiteral("no MP3 sound in the file");
            return false;
        }
        rate_ = static_cast<int>(rate);
        channels_ = channels;
        return true;
    }

    mpg123_handle* mp3_;
    QByteArray path_;
};

class WavReader final : public PcmReader {
public:
    static std::unique_ptr<PcmReader> open(const QString& path, QString& error)
    {
        SF_INFO info{};
        SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        if (!file) {
            error = QString::fromUtf8(sf_strerror(nullptr));
            return nullptr;
        }
        std::unique_ptr<WavReader> reader(new WavReader(file, info.frames));
        if (info.channels < 1 || info.samplerate < 1) {
            error = QStringLiteral("no audio format");
            return nullptr;
        }
        reader->rate_ = info.samplerate;
        reader->channels_ = info.channels;
        return reader;
    }

    ~WavReader() override { sf_close(file_); }

    long read(float* samples, long frames, QString& error) override
    {
        const sf_count_t read = sf_readf_float(file_, samples, frames);
        if (read > 0)
            return static_cast<long>(read);
        if (sf_error(file_) != SF_ERR_NO_ERROR) {
            error = QString::fromUtf8(sf_strerror(file_));
            return -1;
        }
        return 0;
    }

    bool rewind() override { return sf_seek(file_, 0, SEEK_SET) == 0; }

    // libsndfile says SF_COUNT_MAX where a format does not tell.
    std::int64_t declaredFrames() const override { return declared_ > 0 && declared_ < (sf_count_t(1) << 40) ? declared_ : 0; }

private:
    WavReader(SNDFILE* file, sf_count_t declared) : file_(file), declared_(declared) {}

    SNDFILE* file_;
    sf_count_t declared_;
};

std::unique_ptr<PcmReader> openReader(const QString& path, SoundKind kind, QString& error)
{
    const QByteArray head = headOf(path);
    if (head.isEmpty() && QFileInfo(path).size() == 0) {
        error = QStringLiteral("the file is empty");
        return nullptr;
    }
    const QString content = describeContent(head);
    const QString ownContent = kind == SoundKind::Mp3 ? kMp3Content : kWavContent;
    // mpg123 looks for MPEG frames in whatever it is given, and finds some in other files too;
    // libsndfile reads MP3 as well, but through a decoder that writes to standard error.
    if ((kind == SoundKind::Mp3 && !content.isEmpty() && content != kMp3Content)
        || (kind == SoundKind::Wav && content == kMp3Content)) {
        error = underItsName(content, path);
        return nullptr;
    }
    std::unique_ptr<PcmReader> reader = kind == SoundKind::Mp3 ? Mp3Reader::open(path, error) : WavReader::open(path, error);
    if (!reader && !content.isEmpty() && content != ownContent)
        error = underItsName(content, path);
    return reader;
}

} // namespace

SoundKind soundKindOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("mid") || suffix == QLatin1String("midi"))
        return SoundKind::Midi;
    if (suffix == QLatin1String("mp3"))
        return SoundKind::Mp3;
    if (suffix == QLatin1String("wav"))
        return SoundKind::Wav;
    return SoundKind::Unknown;
}

QByteArray headOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(kHeadBytes);
}

QString describeContent(const QByteArray& head)
{
    const auto byte = [&](int i) { return i < head.size() ? static_cast<unsigned char>(head[i]) : 0u; };
    if (head.startsWith("MThd") || (head.startsWith("RIFF") && head.mid(8, 4) == "RMID"))
        return kMidiContent;
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
        return kWavContent;
    // An ID3 tag, or an MPEG audio frame header (layer I, II or III).
    if (head.startsWith("ID3") || (byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0 && (byte(1) & 0x06) != 0))
        return kMp3Content;
    if (head.startsWith("fLaC"))
        return QStringLiteral("a FLAC file");
    if (head.startsWith("OggS"))
        return QStringLiteral("an Ogg file");
    if (head.startsWith("FORM"))
        return QStringLiteral("an AIFF file");
    const bool text = !head.isEmpty() && std::all_of(head.begin(), head.end(), [](char c) {
        return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r';
    });
    return text ? QStringLiteral("a text file") : QString();
}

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
    int channels = 0;            // 1 or 2: what is kept of the file's channels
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

std::unique_ptr<SampleDecoder> SampleDecoder::open(const QString& path, SoundKind kind, int outputRate, QString& error)
{
    if (kind != SoundKind::Mp3 && kind != SoundKind::Wav) {
        error = QStringLiteral("not an MP3 or WAV file");
        return nullptr;
    }
    auto parts = std::make_unique<Parts>();
    parts->reader = openReader(path, kind, error);
    if (!parts->reader)
        return nullptr;
    const PcmReader& reader = *parts->reader;
    // Refused here, before any buffer is sized for the hours of sound that a rate of 1 Hz or
    // 100 Hz would make of the file.
    parts->ratio = static_cast<double>(outputRate) / reader.rate();
    if (reader.rate() < kMinSampleRate || reader.rate() > kMaxSampleRate || !src_is_valid_ratio(parts->ratio)) {
        error = QStringLiteral("its sample rate of %1 Hz cannot be played").arg(reader.rate());
        return nullptr;
    }
    parts->channels = std::min(reader.channels(), 2);
    // Pieces small enough that, resampled, they stay small too.
    parts->piecesFrames = std::max(16L, static_cast<long>(std::min(double(kPieceSamples / reader.channels()),
                                                                   kPieceSamples / parts->ratio)));
    if (parts->ratio != 1) {
        int status = 0;
        parts->resampler = src_new(SRC_SINC_FASTEST, parts->channels, &status);
        if (!parts->resampler) {
            error = QString::fromUtf8(src_strerror(status));
            return nullptr;
        }
    }
    parts->piece.resize(static_cast<std::size_t>(parts->piecesFrames) * reader.channels());
    parts->kept.resize(static_cast<std::size_t>(parts->piecesFrames) * parts->channels);
    return std::unique_ptr<SampleDecoder>(new SampleDecoder(std::move(parts)));
}

int SampleDecoder::fileRate() const
{
    return parts_->reader->rate();
}

std::int64_t SampleDecoder::declaredFrames() const
{
    return static_cast<std::int64_t>(static_cast<double>(parts_->reader->declaredFrames()) * parts_->ratio);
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
    const int fileChannels = parts.reader->channels();
    parts.ready.clear();
    parts.handedOut = 0;
    while (parts.ready.empty() && !parts.ended) {
        long frames = 0;
        if (!parts.fileEnded) {
            frames = parts.reader->read(parts.piece.data(), parts.piecesFrames, error_);
            if (frames < 0)
                return false;
            parts.fileEnded = frames == 0;
            // A mono file sounds on both sides; channels after the first two are left out.
            for (long i = 0; i < frames; ++i) {
                for (int c = 0; c < parts.channels; ++c) {
                    const float sample = parts.piece[i * fileChannels + c];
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
            parts.ready.assign(parts.kept.begin(), parts.kept.begin() + frames * parts.channels);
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
            const long room = static_cast<long>(std::ceil(data.input_frames * parts.ratio)) + 64;
            parts.ready.resize(start + static_cast<std::size_t>(room) * parts.channels);
            data.data_out = parts.ready.data() + start;
            data.output_frames = room;
            if (const int status = src_process(parts.resampler, &data); status != 0) {
                error_ = QString::fromUtf8(src_strerror(status));
                return false;
            }
            parts.ready.resize(start + static_cast<std::size_t>(data.output_frames_gen) * parts.channels);
            data.data_in += data.input_frames_used * parts.channels;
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
        const int count = static_cast<int>(std::min<std::size_t>(frames - written, available));
        const float* from = parts.ready.data() + parts.handedOut * parts.channels;
        float* to = stereo + 2 * written;
        if (parts.channels == 2) {
            std::copy_n(from, 2 * count, to);
        } else {
            for (int i = 0; i < count; ++i)
                to[2 * i] = to[2 * i + 1] = from[i];
        }
        written += count;
        parts.handedOut += count;
    }
    return written;
}

std::optional<std::vector<float>> decodeSampleFile(const QString& path, SoundKind kind, int sampleRate, QString& error,
                                                   const Cancelled& cancelled)
{
    const std::unique_ptr<SampleDecoder> decoder = SampleDecoder::open(path, kind, sampleRate, error);
    if (!decoder)
        return std::nullopt;
    const std::size_t maxFrames = static_cast<std::size_t>(kMaxSampleSeconds) * sampleRate;
    // Room for what the file declares, as far as its size makes that likely and a sample may
    // last: a header that lies costs nothing.
    const auto likelyFrames = static_cast<std::int64_t>(static_cast<double>(QFileInfo(path).size()) * kFramesPerByteAtMost
                                                        * sampleRate / decoder->fileRate());
    std::vector<float> stereo;
    stereo.reserve(2 * (std::min<std::size_t>(std::min(decoder->declaredFrames(), likelyFrames), maxFrames) + kPieceFrames));
    std::size_t frames = 0;
    for (;;) {
        if (cancelled && cancelled()) {
            error = QStringLiteral("cancelled");
            return std::nullopt;
        }
        stereo.resize(2 * (frames + kPieceFrames));
        const int read = decoder->read(stereo.data() + 2 * frames, kPieceFrames);
        if (read < 0) {
            error = decoder->error();
            return std::nullopt;
        }
        frames += read;
        if (frames > maxFrames) {
            error = QStringLiteral("it lasts longer than the %1 seconds a sample may last").arg(kMaxSampleSeconds);
            return std::nullopt;
        }
        if (read == 0)
            break;
    }
    if (frames == 0) {
        error = QStringLiteral("no sound in the file");
        return std::nullopt;
    }
    stereo.resize(2 * frames);
    if (stereo.capacity() > stereo.size() + stereo.size() / 4)
        stereo.shrink_to_fit();
    return stereo;
}

} // namespace sound
