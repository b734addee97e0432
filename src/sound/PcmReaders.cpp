#include "sound/PcmReaders.h"

#include "sound/PlainFile.h"

#include <mpg123.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace sound {
namespace {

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

        reader->file_ = PlainFile::open(path, error);
        if (!reader->file_.isOpen() || !reader->start(error))
            return nullptr;
        return reader;
    }

    ~Mp3Reader() override { mpg123_delete(mp3_); }

    long read(float* samples, long frames, QString& error) override
    {
        const std::size_t frameBytes = static_cast<std::size_t>(channels_) * sizeof(float); // channels_ >= 1
        const std::size_t wanted = static_cast<std::size_t>(std::max(frames, 0L)) * frameBytes;
        // mpg123 hands out whole MPEG frames; a call that gives nothing is asked again, a few times.
        for (int attempt = 0; attempt < 16; ++attempt) {
            size_t bytes = 0;
            const int status = mpg123_read(mp3_, reinterpret_cast<unsigned char*>(samples), wanted, &bytes);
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

    // Opened anew from the file's first byte rather than sought: a seek keeps some of the
    // decoder's state from before, and the first frames would differ a little from the first
    // pass. It is the file that was opened first, whatever has been put under its name since.
    bool rewind() override
    {
        const int rate = rate_;
        const int channels = channels_;
        mpg123_close(mp3_);
        QString error;
        return start(error) && rate_ == rate && channels_ == channels;
    }

private:
    explicit Mp3Reader(mpg123_handle* mp3) : mp3_(mp3) {}

    bool start(QString& error)
    {
        if (::lseek(file_.descriptor(), 0, SEEK_SET) != 0) {
            error = qt_error_string(errno);
            return false;
        }
        if (mpg123_open_fd(mp3_, file_.descriptor()) != MPG123_OK) {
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
    PlainFile file_; // mpg123 reads it and leaves it open
};

class WavReader final : public PcmReader {
public:
    static std::unique_ptr<PcmReader> open(const QString& path, QString& error)
    {
        PlainFile plain = PlainFile::open(path, error);
        if (!plain.isOpen())
            return nullptr;
        SF_INFO info{};
        SNDFILE* file = sf_open_fd(plain.descriptor(), SFM_READ, &info, SF_FALSE);
        if (!file) {
            error = QString::fromUtf8(sf_strerror(nullptr));
            return nullptr;
        }
        std::unique_ptr<WavReader> reader(new WavReader(file, std::move(plain)));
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

private:
    WavReader(SNDFILE* file, PlainFile plain) : plain_(std::move(plain)), file_(file) {}

    PlainFile plain_; // libsndfile reads it and leaves it open
    SNDFILE* file_;
};

} // namespace

std::unique_ptr<PcmReader> openPcmReader(const SoundFile& file, QString& error)
{
    return file.kind == SoundKind::Mp3 ? Mp3Reader::open(file.path, error) : WavReader::open(file.path, error);
}

} // namespace sound
