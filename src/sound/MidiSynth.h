#pragma once

#include "sound/Limits.h"
#include "sound/MidiFile.h"

#include <QString>

#include <fluidsynth/types.h>

#include <cstdint>
#include <memory>

namespace sound {

// A FluidSynth synthesizer with the General MIDI SoundFont, rendering into our own buffers.
//
// The SoundFont is loaded with dynamic sample loading, so only the instruments a piece uses
// are read into memory. They are read and pinned when a piece is prepared, so that its
// program changes, when they are played, neither read the SoundFont nor free memory.
class MidiSynth {
public:
    // Loads the SoundFont for output at `sampleRate`; nothing when none can be loaded.
    static std::unique_ptr<MidiSynth> create(int sampleRate, QString& error);
    ~MidiSynth();
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    // The General MIDI SoundFont of this system, or empty when there is none.
    static QString soundFontPath();

    // Reads and pins every instrument that `sequence` selects. Never while the synth renders.
    // Returns false when `cancelled` stopped it before the last instrument.
    bool pinInstrumentsOf(const MidiSequence& sequence, const Cancelled& cancelled = {});

    // Used while playing (no allocation, no file access):

    // All sound ends at once, release tails included, and every channel returns to its defaults.
    void restart();
    void send(const MidiEvent& event);
    // Writes `frames` interleaved stereo frames.
    void render(float* stereo, int frames);
    // Whether notes still sound (a release tail, after the last note off).
    bool ringing();

private:
    MidiSynth(fluid_settings_t* settings, fluid_synth_t* synth);
    void pinChannelInstruments();
    void pinInstrumentOf(int channel);

    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
    std::uint64_t framesRendered_ = 0;
};

} // namespace sound
