#include "sound/AudioFile.h"

#include "core/Log.h"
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
        const std::size_t end = stereo.size();
        stereo.resize(end + 2 * kChunkFrames);
        const sound::SoundSource::Rendered rendered = source->renderPass(stereo.data() + end, kChunkFrames);
        stereo.resize(end + 2 * static_cast<std::size_t>(rendered.frames));
        if (rendered.passEnded)
            return stereo;
    }
}
