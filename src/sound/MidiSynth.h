#pragma once

#include "sound/Limits.h"
#include "sound/MidiFile.h"
#include "sound/SoundFont.h"

#include <QString>

#include <fluidsynth/types.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace sound {

// A FluidSynth synthesizer with the program's one General MIDI SoundFont, rendering into our own
// buffers.
//
// The instruments a piece plays are read and pinned when the piece is prepared, so that its
// program changes, when they are played, neither read the SoundFont nor free memory. They are
// released with the piece (releaseInstruments), and freed once no piece of any synth plays them.
//
// The SoundFont is shared with the other players' synths: every member below that touches the
// synth takes, or needs the caller to hold, the SoundFont's lock (see SoundFont).
class MidiSynth {
public:
    // A synth for output at `sampleRate`; nothing when no SoundFont can be loaded.
    static std::unique_ptr<MidiSynth> create(int sampleRate, QString& error);
    ~MidiSynth();
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    // The instruments (bank, program) that a prepared piece keeps loaded.
    using Instruments = std::vector<std::pair<int, int>>;

    // A synth's channels select no instrument by themselves (see SoundFont): a channel that plays
    // before its piece chooses an instrument for it gets the General MIDI default (the piano, or
    // on the drum channel the standard kit) by a program change at the piece's beginning.
    static void chooseDefaultInstruments(MidiSequence& sequence);

    // Reads and pins every instrument that `sequence` selects, adding them to `pinned`. Never
    // while the synth renders. Returns false when `cancelled` stopped it before the last
    // instrument; what it pinned is in `pinned` all the same.
    bool pinInstrumentsOf(const MidiSequence& sequence, Instruments& pinned, const Cancelled& cancelled = {});
    // The same for a piece that no synth plays yet, chosen on the SoundFont's silent synth: so
    // that a player given the piece later finds its instruments read. Let go with release().
    static bool pinInstrumentsOf(SoundFont& font, const MidiSequence& sequence, Instruments& pinned,
                                 const Cancelled& cancelled = {});
    static void release(SoundFont& font, const Instruments& pinned);
    // Silences and resets the synth, and lets go of the instruments a piece pinned. Never while
    // the synth renders.
    void releaseInstruments(const Instruments& pinned);

    // The SoundFont's lock, which the members below need held.
    std::mutex& lock() { return font_->lock(); }

    // Used while playing (no allocation, no file access):

    // All sound ends at once, release tails included, and every channel returns to its defaults,
    // with no instrument selected.
    void restart();
    void send(const MidiEvent& event);
    // Writes `frames` interleaved stereo frames.
    void render(float* stereo, int frames);
    // Whether notes still sound (a release tail, after the last note off).
    bool ringing();

private:
    MidiSynth(std::shared_ptr<SoundFont> font, fluid_settings_t* settings, fluid_synth_t* synth);
    void resetChannels();

    const std::shared_ptr<SoundFont> font_;
    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
    std::uint64_t framesRendered_ = 0;
};

} // namespace sound
