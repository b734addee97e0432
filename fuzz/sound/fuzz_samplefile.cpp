// The sample decoders (MP3 through libmpg123, WAV and whatever else libsndfile reads, resampled
// with libsamplerate) on any bytes, as the loader gives them a file: a sound within the cap on
// a sample's length, or a refusal that says why. A decoder read again from its beginning gives
// the same sound.

#include "sound/Limits.h"
#include "sound/SampleFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The file the decoders read, in memory: written anew for every input.
const QString& file()
{
    static const QString path = [] {
        const int descriptor = memfd_create("sample", 0);
        if (descriptor < 0)
            std::abort();
        return QStringLiteral("/proc/self/fd/%1").arg(descriptor);
    }();
    return path;
}

void write(const std::uint8_t* data, std::size_t size)
{
    const int descriptor = file().section(QLatin1Char('/'), -1).toInt();
    if (ftruncate(descriptor, 0) != 0 || pwrite(descriptor, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte chooses the decoder and the output's rate.
    if (size < 1)
        return 0;
    const sound::SoundKind kind = data[0] & 1 ? sound::SoundKind::Wav : sound::SoundKind::Mp3;
    const int rate = data[0] & 2 ? 48000 : 44100;
    write(data + 1, size - 1);

    QString error;
    const std::optional<std::vector<float>> whole = sound::decodeSampleFile(file(), kind, rate, error);
    if (!whole) {
        if (error.isEmpty())
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    if (whole->empty() || whole->size() % 2 != 0 || whole->size() / 2 > std::size_t(sound::kMaxSampleSeconds) * rate)
        __builtin_trap();
    if (!std::all_of(whole->begin(), whole->end(), [](float sample) { return std::isfinite(sample); }))
        __builtin_trap();

    // Piece by piece, then again from the beginning: the same frames.
    const std::unique_ptr<sound::SampleDecoder> decoder = sound::SampleDecoder::open(file(), kind, rate, error);
    if (!decoder)
        __builtin_trap();
    constexpr int kFrames = 777;
    std::vector<float> piece(2 * kFrames);
    for (int pass = 0; pass < 2; ++pass) {
        const int read = decoder->read(piece.data(), kFrames);
        const std::size_t expected = std::min<std::size_t>(kFrames, whole->size() / 2);
        if (read != static_cast<int>(expected) || !std::equal(piece.begin(), piece.begin() + 2 * read, whole->begin()))
            __builtin_trap();
        if (!decoder->rewind())
            return 0; // a file that cannot be read twice (libsndfile reads some formats once)
    }
    return 0;
}
