/*
 * Decodes whole files into one growing vector of interleaved stereo floats, two per frame, in
 * chunks of 4096 frames. The global function pulls from a SoundSource until its pass ends and logs
 * a failure itself; the one in the namespace pulls from a SampleDecoder until a read gives
 * nothing, checks cancellation and length at each chunk, and leaves the reason to its caller.
 */
#include "sound/whole/WholeFile.h"

#include "core/Log.h"
#include "sound/SampleDecoder.h"
#include "sound/SoundSource.h"

namespace {

constexpr int kChunkFrames = 4096;

} // namespace

std::optional<std::vector<float>> decodeWholeFile(const QString& path, int sampleRate)
{
    QString error;
    std::shared_ptr<sound::MidiSynth> synth;
    const std::optional<sound::SoundFile> file = sound::findSoundFile(path, error);
    const std::unique_ptr<sound::SoundSource> source = file ? sound::openSoundFile(*file, sampleRate, synth, error) : nullptr;
    if (!source) {
        qCWarning(lcSound).noquote().nospace() << "cannot decode \"" << path << "\": " << error;
        return std::nullopt;
    }
    source->restart();
    std::vector<float> stereo;
    for (;;) {
        // Room for a full chunk is made first, then cut back to what was rendered: 1000 frames
        // into an empty vector leave 2000 of 8192 floats.
        const std::size_t end = stereo.size();
        stereo.resize(end + 2 * kChunkFrames);
        const sound::SoundSource::Rendered rendered = source->renderPass(stereo.data() + end, kChunkFrames);
        stereo.resize(end + 2 * static_cast<std::size_t>(rendered.frames));
        if (rendered.passEnded)
            return stereo;
    }
}

namespace sound {

std::optional<std::vector<float>> decodeSampleFile(const QString& path, SoundKind kind, int sampleRate, QString& error,
                                                   const Cancelled& cancelled)
{
    const std::unique_ptr<SampleDecoder> decoder = SampleDecoder::open({path, kind}, headOf(path), sampleRate, error);
    if (!decoder)
        return std::nullopt;
    // Grown as the sound turns out to need it, whatever the file's header claims.
    const std::size_t maxFrames = static_cast<std::size_t>(kMaxSampleSeconds) * static_cast<std::size_t>(sampleRate);
    std::vector<float> stereo;
    std::size_t frames = 0;
    for (;;) {
        if (cancelled && cancelled()) {
            error = QStringLiteral("cancelled");
            return std::nullopt;
        }
        stereo.resize(2 * (frames + kChunkFrames));
        const int read = decoder->read(stereo.data() + 2 * frames, kChunkFrames);
        if (read < 0) {
            error = decoder->error();
            return std::nullopt;
        }
        frames += static_cast<std::size_t>(read);
        // Tested after the chunk is decoded, so the buffer can pass the limit by up to one chunk;
        // exactly maxFrames is still accepted.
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
    // Trimming may copy the whole sound, so up to a quarter of spare room stays: 1000 floats keep
    // a capacity of 1250, but not 1251.
    if (stereo.capacity() > stereo.size() + stereo.size() / 4)
        stereo.shrink_to_fit();
    return stereo;
}

} // namespace sound
