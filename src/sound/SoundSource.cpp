#include "sound/SoundSource.h"

#include "sound/MidiSource.h"
#include "sound/PlainFile.h"
#include "sound/SampleSource.h"


namespace sound {
namespace {

std::unique_ptr<SoundSource> openMidiFile(const SoundFile& found, int sampleRate, std::shared_ptr<MidiSynth>& synth,
                                          QString& error, const Cancelled& cancelled)
{
    std::optional<MidiSequence> sequence = readMidiFile(found, sampleRate, error);
    if (!sequence)
        return nullptr;
    if (!synth)
        synth = MidiSynth::create(sampleRate, error);
    if (!synth)
        return nullptr;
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

std::optional<MidiSequence> readMidiFile(const SoundFile& found, int sampleRate, QString& error)
{
    // Read whole, so that its first bytes need no reading of their own.
    const std::optional<QByteArray> read = readPlainFile(found.path, kMaxMidiFileBytes + 1, error);
    if (!read)
        return std::nullopt;
    const QByteArray& bytes = *read;
    if (bytes.size() > kMaxMidiFileBytes) {
        error = QStringLiteral("it is larger than the %1 MB a MIDI file may be").arg(kMaxMidiFileBytes >> 20);
        return std::nullopt;
    }
    std::optional<MidiSequence> sequence = parseMidiFile(bytes, sampleRate, error);
    if (!sequence)
        error = refusalAfterOpening(found, bytes.left(kContentHeadBytes), error);
    else
        MidiSynth::chooseDefaultInstruments(*sequence);
    return sequence;
}

std::unique_ptr<SoundSource> openSoundFile(const SoundFile& file, int sampleRate, std::shared_ptr<MidiSynth>& synth,
                                           QString& error, const Cancelled& cancelled)
{
    if (file.kind == SoundKind::Midi)
        return openMidiFile(file, sampleRate, synth, error, cancelled);
    const std::optional<QByteArray> head = readHead(file.path, error);
    if (!head)
        return nullptr;
    return SampleSource::open(file, *head, sampleRate, error);
}

} // namespace sound
