#include "sound/MidiSynth.h"

#include <fluidsynth.h>

#include <algorithm>
#include <array>

namespace sound {
namespace {

// FluidSynth's default of 0.2 peaks near -31 dBFS. At 0.5, the gain the program's sounds were
// made with, the conductor's overture at full level is as loud as the instrument samples (-14.2
// against -14.4 LUFS) and peaks at -0.6 dBFS; the background tracks, 2 dB down, peak at -1.5 and
// -2.8 dBFS. The mixer's limiter holds what is left, and a sample over the music, under -1 dBFS.
constexpr double kGain = 0.5;

} // namespace

std::unique_ptr<MidiSynth> MidiSynth::create(int sampleRate, QString& error)
{
    std::shared_ptr<SoundFont> font = SoundFont::shared(error);
    if (!font)
        return nullptr;
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", sampleRate);
    fluid_settings_setnum(settings, "synth.gain", kGain);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (!synth) {
        error = QStringLiteral("cannot make a synthesizer");
        delete_fluid_settings(settings);
        return nullptr;
    }
    std::lock_guard guard(font->lock());
    // Adding the SoundFont resets the channels, which would read the piano and the drum kit.
    font->hidePresets(true);
    const int added = fluid_synth_add_sfont(synth, font->font());
    font->hidePresets(false);
    if (added == FLUID_FAILED) {
        error = QStringLiteral("cannot use the SoundFont %1").arg(SoundFont::path());
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return nullptr;
    }
    return std::unique_ptr<MidiSynth>(new MidiSynth(std::move(font), settings, synth));
}

MidiSynth::MidiSynth(std::shared_ptr<SoundFont> font, fluid_settings_t* settings, fluid_synth_t* synth)
    : font_(std::move(font)), settings_(settings), synth_(synth)
{
}

MidiSynth::~MidiSynth()
{
    {
        std::lock_guard guard(font_->lock());
        fluid_synth_all_sounds_off(synth_, -1);
        fluid_synth_remove_sfont(synth_, font_->font());
        delete_fluid_synth(synth_);
    }
    delete_fluid_settings(settings_);
}

void MidiSynth::chooseDefaultInstruments(MidiSequence& sequence)
{
    constexpr int kChannels = 16;
    std::array<bool, kChannels> chosen{};
    std::vector<MidiEvent> defaults;
    for (const MidiEvent& event : sequence.events) {
        const std::size_t channel = event.status & 0x0Fu;
        const unsigned kind = event.status & 0xF0u;
        if (kind == 0xC0)
            chosen[channel] = true;
        else if (kind == 0x90 && event.data2 > 0 && !chosen[channel]) {
            chosen[channel] = true;
            defaults.push_back(MidiEvent{0, static_cast<std::uint8_t>(0xC0u | channel), 0, 0});
        }
    }
    sequence.events.insert(sequence.events.begin(), defaults.begin(), defaults.end());
}

namespace {

// Under the font's lock: the channels of `synth` (which holds `font`) let go of their
// instruments and return to their defaults, without reading the default ones.
void resetChannelsOf(fluid_synth_t* synth, SoundFont& font)
{
    font.hidePresets(true);
    fluid_synth_system_reset(synth);
    font.hidePresets(false);
}

void pinInstrumentOf(fluid_synth_t* synth, SoundFont& font, int channel, MidiSynth::Instruments& pinned)
{
    fluid_preset_t* preset = fluid_synth_get_channel_preset(synth, channel);
    if (!preset)
        return;
    const std::pair instrument(fluid_preset_get_banknum(preset), fluid_preset_get_num(preset));
    if (std::find(pinned.begin(), pinned.end(), instrument) != pinned.end())
        return;
    pinned.reserve(pinned.size() + 1); // so that what is pinned is always in the list
    font.pin(instrument.first, instrument.second);
    pinned.push_back(instrument);
}

// Walks the piece's bank and program changes through a synth that holds the font, so that
// FluidSynth's own rules (drum channel, missing presets) choose the instruments that playing
// will choose. Reading an instrument's samples can take a while: the walk stops when it is no
// longer wanted, and lets the other synths render between two instruments.
bool walkInstruments(fluid_synth_t* synth, SoundFont& font, const MidiSequence& sequence,
                     MidiSynth::Instruments& pinned, const Cancelled& cancelled)
{
    {
        std::lock_guard guard(font.lock());
        resetChannelsOf(synth, font);
    }
    bool whole = true;
    for (const MidiEvent& event : sequence.events) {
        const int channel = event.status & 0x0F;
        const int kind = event.status & 0xF0;
        if (kind == 0xB0 && (event.data1 == 0 || event.data1 == 32)) {
            std::lock_guard guard(font.lock());
            fluid_synth_cc(synth, channel, event.data1, event.data2);
        } else if (kind == 0xC0) {
            if (cancelled && cancelled()) {
                whole = false;
                break;
            }
            std::lock_guard guard(font.lock());
            fluid_synth_program_change(synth, channel, event.data1);
            pinInstrumentOf(synth, font, channel, pinned);
        }
    }
    std::lock_guard guard(font.lock());
    resetChannelsOf(synth, font);
    return whole;
}

} // namespace

bool MidiSynth::pinInstrumentsOf(const MidiSequence& sequence, Instruments& pinned, const Cancelled& cancelled)
{
    return walkInstruments(synth_, *font_, sequence, pinned, cancelled);
}

bool MidiSynth::pinInstrumentsOf(SoundFont& font, const MidiSequence& sequence, Instruments& pinned,
                                 const Cancelled& cancelled)
{
    return walkInstruments(font.silentSynth(), font, sequence, pinned, cancelled);
}

void MidiSynth::release(SoundFont& font, const Instruments& pinned)
{
    std::lock_guard guard(font.lock());
    for (const auto& [bank, program] : pinned)
        font.release(bank, program);
}

void MidiSynth::releaseInstruments(const Instruments& pinned)
{
    {
        std::lock_guard guard(font_->lock());
        // The channels let go of the piece's instruments too.
        fluid_synth_all_sounds_off(synth_, -1);
        resetChannels();
    }
    release(*font_, pinned);
}

void MidiSynth::resetChannels()
{
    resetChannelsOf(synth_, *font_);
}

void MidiSynth::restart()
{
    fluid_synth_all_sounds_off(synth_, -1);
    resetChannels();
    // The synth renders in blocks; what it rendered before the silence and has not handed
    // out yet is dropped, so that the next sound starts clean.
    const auto block = static_cast<std::uint64_t>(std::max(1, fluid_synth_get_internal_bufsize(synth_)));
    int buffered = static_cast<int>((block - framesRendered_ % block) % block);
    float dropped[2 * 64];
    while (buffered > 0) {
        const int frames = std::min(buffered, 64);
        render(dropped, frames);
        buffered -= frames;
    }
}

void MidiSynth::send(const MidiEvent& event)
{
    const int channel = event.status & 0x0F;
    switch (event.status & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(synth_, channel, event.data1);
        break;
    case 0x90:
        fluid_synth_noteon(synth_, channel, event.data1, event.data2);
        break;
    case 0xA0:
        fluid_synth_key_pressure(synth_, channel, event.data1, event.data2);
        break;
    case 0xB0:
        fluid_synth_cc(synth_, channel, event.data1, event.data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth_, channel, event.data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth_, channel, event.data1);
        break;
    case 0xE0:
        fluid_synth_pitch_bend(synth_, channel, event.data2 << 7 | event.data1);
        break;
    }
}

void MidiSynth::render(float* stereo, int frames)
{
    if (frames <= 0)
        return;
    fluid_synth_write_float(synth_, frames, stereo, 0, 2, stereo, 1, 2);
    framesRendered_ += static_cast<std::uint64_t>(frames);
}

bool MidiSynth::ringing()
{
    return fluid_synth_get_active_voice_count(synth_) > 0;
}

} // namespace sound
