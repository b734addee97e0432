#include "sound/SoundSource.h"

#include "core/DataPaths.h"
#include "sound/MidiSource.h"
#include "sound/SampleFile.h"
#include "sound/SampleSource.h"

#include <QFile>

namespace sound {
namespace {

std::unique_ptr<SoundSource> openMidiFile(const QString& path, int sampleRate, std::shared_ptr<MidiSynth>& synth,
                                          QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return nullptr;
    }
    std::optional<MidiSequence> sequence = parseMidiFile(file.readAll(), sampleRate, error);
    if (!sequence)
        return nullptr;
    if (!synth)
        synth = MidiSynth::create(sampleRate, error);
    if (!synth)
        return nullptr;
    synth->pinInstrumentsOf(*sequence);
    return std::make_unique<MidiSource>(std::move(*sequence), synth);
}

} // namespace

std::optional<SoundFile> findSoundFile(const QString& path, QString& error)
{
    const QString file = DataPaths::findFile(path);
    if (file.isEmpty()) {
        error = QStringLiteral("no such file");
        return std::nullopt;
    }
    const SoundKind kind = soundKindOf(file);
    if (kind == SoundKind::Unknown) {
        error = QStringLiteral("not a .mid, .mp3 or .wav file");
        return std::nullopt;
    }
    return SoundFile{file, kind};
}

std::unique_ptr<SoundSource> openSoundFile(const SoundFile& file, int sampleRate, std::shared_ptr<MidiSynth>& synth,
                                           QString& error)
{
    if (file.kind == SoundKind::Midi)
        return openMidiFile(file.path, sampleRate, synth, error);
    std::optional<std::vector<float>> stereo = decodeSampleFile(file.path, file.kind, sampleRate, error);
    if (!stereo)
        return nullptr;
    return std::make_unique<SampleSource>(std::move(*stereo));
}

} // namespace sound
