// The MIDI reader on any bytes: it reads a Standard MIDI File or says why not, within the caps
// on events and length, and what it gives back holds together; so do the parts read from it.

#include "sound/Limits.h"
#include "sound/MidiFile.h"
#include "sound/MidiParts.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The first byte chooses the output's rate, as the engine may have either.
    if (size < 1)
        return 0;
    const int rate = data[0] & 1 ? 48000 : 44100;
    QString error;
    const std::optional<sound::MidiSequence> sequence =
        sound::parseMidiFile(QByteArray(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1)), rate, error);
    if (!sequence) {
        if (error.isEmpty())
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    // Events in time order, none after the end of the pass, within the caps.
    if (sequence->passFrames == 0 || sequence->passFrames > std::uint64_t(sound::kMaxTrackSeconds + 1) * rate
        || sequence->events.size() > sound::kMaxMidiEvents)
        __builtin_trap();
    std::uint64_t previous = 0;
    for (const sound::MidiEvent& event : sequence->events) {
        if (event.frame < previous || event.frame > sequence->passFrames || event.status < 0x80 || event.status >= 0xF0
            || event.data1 > 0x7F || event.data2 > 0x7F || event.track >= sequence->trackNames.size())
            __builtin_trap();
        previous = event.frame;
    }
    // Every part sounds, in spans in time order that neither touch nor pass the end of the pass.
    const sound::MidiParts parts = sound::partsOf(*sequence);
    for (const sound::MidiPart& part : parts.parts) {
        if (part.sounding.empty() || part.channel < 0 || part.channel > 15 || part.program < 0 || part.program > 127)
            __builtin_trap();
        std::uint64_t after = 0;
        for (const sound::MidiPart::Span& span : part.sounding) {
            if (span.from >= span.to || (after > 0 && span.from <= after) || span.to > parts.passFrames)
                __builtin_trap();
            after = span.to;
        }
    }
    return 0;
}
