// The sample decoders as the players' loader opens them (MP3 through libmpg123, WAV and
// whatever else libsndfile reads, resampled with libsamplerate) on any bytes: a sound that plays
// piece by piece within the cap on a sample's length, or a refusal that says why. The sound
// played again from its beginning is the same sound.

#include "sound/Limits.h"
#include "sound/SoundSource.h"

#include <QLoggingCategory>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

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

// One pass of the sound, played in pieces of `frames`: its length, and a digest of its samples.
struct Pass {
    std::size_t frames = 0;
    std::uint64_t digest = 1469598103934665603ull;
    bool operator==(const Pass&) const = default;
};

Pass play(sound::SoundSource& source, int frames, std::size_t maxFrames)
{
    Pass pass;
    std::vector<float> piece(2 * static_cast<std::size_t>(frames));
    for (;;) {
        const sound::SoundSource::Rendered rendered = source.renderPass(piece.data(), frames);
        if (rendered.frames < 0 || rendered.frames > frames)
            __builtin_trap();
        for (int i = 0; i < 2 * rendered.frames; ++i) {
            if (!std::isfinite(piece[static_cast<std::size_t>(i)]))
                __builtin_trap();
            std::uint32_t bits = 0;
            std::memcpy(&bits, &piece[static_cast<std::size_t>(i)], sizeof bits);
            pass.digest = (pass.digest ^ bits) * 1099511628211ull;
        }
        pass.frames += static_cast<std::size_t>(rendered.frames);
        if (pass.frames > maxFrames)
            __builtin_trap();
        if (rendered.passEnded)
            return pass;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A file that stops part way says so once per input; the fuzzer needs no such lines.
    QLoggingCategory::setFilterRules(QStringLiteral("rozuvururi.sound.warning=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte chooses the decoder and the output's rate.
    if (size < 1)
        return 0;
    const sound::SoundKind kind = data[0] & 1 ? sound::SoundKind::Wav : sound::SoundKind::Mp3;
    const int rate = data[0] & 2 ? 48000 : 44100;
    write(data + 1, size - 1);

    QString error;
    std::shared_ptr<sound::MidiSynth> noSynth;
    const std::unique_ptr<sound::SoundSource> source = sound::openSoundFile({file(), kind}, rate, noSynth, error);
    if (!source) {
        if (error.isEmpty())
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    const std::size_t maxFrames = std::size_t(sound::kMaxSampleSeconds) * std::size_t(rate);

    // Played in pieces of one size, then again from the beginning in pieces of another: the
    // same frames, unless the file could not be read again (libsndfile reads some formats once).
    const Pass first = play(*source, 777, maxFrames);
    source->rewind();
    const Pass second = play(*source, 4096, maxFrames);
    if (second.frames != 0 && !(second == first))
        __builtin_trap();
    return 0;
}
