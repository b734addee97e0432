#include "sound/SoundSource.h"

#include "core/DataPaths.h"
#include "sound/MidiSource.h"
#include "sound/SampleFile.h"
#include "sound/SampleSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sound {
namespace {

std::unique_ptr<SoundSource> openMidiFile(const QString& path, int sampleRate, std::shared_ptr<MidiSynth>& synth,
                                          QString& error, const Cancelled& cancelled)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return nullptr;
    }
    const QByteArray bytes = file.read(kMaxMidiFileBytes + 1);
    if (bytes.size() > kMaxMidiFileBytes) {
        error = QStringLiteral("it is larger than the %1 MB a MIDI file may be").arg(kMaxMidiFileBytes >> 20);
        return nullptr;
    }
    std::optional<MidiSequence> sequence = parseMidiFile(bytes, sampleRate, error);
    if (!sequence) {
        if (bytes.isEmpty())
            error = QStringLiteral("the file is empty");
        else if (const QString content = describeContent(bytes.left(16)); !content.isEmpty() && !bytes.startsWith("MThd"))
            error = QStringLiteral("%1 under a .%2 name").arg(content, QFileInfo(path).suffix());
        return nullptr;
    }
    if (!synth)
        synth = MidiSynth::create(sampleRate, error);
    if (!synth)
        return nullptr;
    MidiSynth::chooseDefaultInstruments(*sequence);
    MidiSynth::Instruments instruments;
    bool whole = false;
    try {
        whole = synth->pinInstrumentsOf(*sequence, instruments, cancelled);
    } catch (...) {
        synth->releaseInstruments(instruments);
        throw;
    }
    if (!whole) {
        synth->releaseInstruments(instruments);
        error = QStringLiteral("cancelled");
        return nullptr;
    }
    return std::make_unique<MidiSource>(std::move(*sequence), synth, std::move(instruments));
}

} // namespace

std::optional<SoundFile> findSoundFile(const QString& path, QString& error)
{
    const QString file = DataPaths::findFile(path);
    if (file.isEmpty()) {
        const QFileInfo there(QDir::fromNativeSeparators(path));
        if (there.isDir())
            error = QStringLiteral("it is a folder, not a file");
        else if (there.exists())
            error = QStringLiteral("it is not a plain file (a device or a pipe)");
        else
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
                                           QString& error, const Cancelled& cancelled)
{
    if (file.kind == SoundKind::Midi)
        return openMidiFile(file.path, sampleRate, synth, error, cancelled);
    return SampleSource::open(file.path, file.kind, sampleRate, error);
}

} // namespace sound
