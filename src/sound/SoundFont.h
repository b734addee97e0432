#pragma once

#include <QString>

#include <fluidsynth/types.h>

#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace sound {

// The General MIDI SoundFont, loaded once for every synth of the program. Its instruments
// (presets, zones, the samples read so far) take tens of megabytes; each player's synth adds
// this one copy to its own stack instead of loading its own.
//
// The SoundFont is loaded with dynamic sample loading: an instrument's samples are read when a
// piece is prepared that plays it, and freed when no piece plays it any more. Nothing else is
// read: FluidSynth's channels select the piano and the drum kit (18 MB of samples) whenever a
// synth is made or reset, so the synths do both while the presets are hidden, and a piece
// that plays without choosing its instruments has them chosen at its beginning (see
// MidiSynth::chooseDefaultInstruments).
//
// FluidSynth counts, inside the SoundFont, which instruments the channels of all its synths
// select and which samples their notes sound. Those counts are shared by every synth that holds
// the SoundFont, so every call into such a synth that can select an instrument, start or end a
// note, or render, holds lock(). The loader takes it for one instrument at a time, the feeder for
// one chunk of a piece; the audio thread never does, as it only copies what the feeder rendered.
class SoundFont {
public:
    // The SoundFont in use, loaded now when no synth holds it; nothing when none is installed or
    // it cannot be loaded (`error` says why). It is freed with the last synth that holds it.
    static std::shared_ptr<SoundFont> shared(QString& error);
    ~SoundFont();
    SoundFont(const SoundFont&) = delete;
    SoundFont& operator=(const SoundFont&) = delete;

    // The General MIDI SoundFont of this system, or empty when there is none.
    static QString path();

    fluid_sfont_t* font() const { return font_; }
    std::mutex& lock() { return mutex_; }
    // A synth that holds the SoundFont and never renders: its channels can choose a piece's
    // instruments, under lock(), to read them for a piece that no player plays yet.
    fluid_synth_t* silentSynth() const { return holder_; }

    // Under lock(): while `hidden`, the SoundFont seems to hold no instrument, so that what
    // selects an instrument selects nothing and reads nothing.
    void hidePresets(bool hidden);

    // Under lock(): keeps the instrument's samples loaded until as many release()s as pin()s.
    void pin(int bank, int program);
    void release(int bank, int program);
    // How many instruments prepared pieces keep loaded (for tests and measurements).
    int pinnedInstruments();

private:
    SoundFont(fluid_settings_t* settings, fluid_synth_t* holder, fluid_sfont_t* font, int id);

    fluid_settings_t* settings_;
    fluid_synth_t* holder_; // owns the SoundFont; never renders
    fluid_sfont_t* font_;
    const int id_;          // the SoundFont's number in the holder
    std::mutex mutex_;
    std::map<std::pair<int, int>, int> pins_; // bank and program: pieces that play it
};

} // namespace sound
