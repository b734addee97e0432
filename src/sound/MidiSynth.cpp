#include "sound/MidiSynth.h"

#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fluidsynth.h>

#include <algorithm>
#include <mutex>

namespace sound {
namespace {

// FluidSynth's default of 0.2 peaks near -31 dBFS. At 0.5, the gain the program's sounds were
// made with, the conductor's overture at full level is as loud as the instrument samples (-14.2
// against -14.4 LUFS) and peaks at -0.6 dBFS; the background tracks, 2 dB down, peak at -1.5 and
// -2.8 dBFS. The mixer's limiter holds what is left, and a sample over the music, under -1 dBFS.
constexpr double kGain = 0.5;

// FluidSynth's errors go to our log; its warnings and chatter are left out.
void forwardFluidLog(int, const char* message, void*)
{
    qCWarning(lcSound, "FluidSynth: %s", message);
}

void routeFluidLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        fluid_set_log_function(FLUID_PANIC, forwardFluidLog, nullptr);
        fluid_set_log_function(FLUID_ERR, forwardFluidLog, nullptr);
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

} // namespace

QString MidiSynth::soundFontPath()
{
    const QStringList folders = {QStringLiteral("/usr/share/sounds/sf2"), QStringLiteral("/usr/share/soundfonts")};
    for (const QString& folder : folders) {
        const QString fluidR3 = folder + QStringLiteral("/FluidR3_GM.sf2");
        if (QFileInfo(fluidR3).isFile())
            return fluidR3;
    }
    for (const QString& folder : folders) {
        const QFileInfoList fonts = QDir(folder).entryInfoList({QStringLiteral("*.sf2"), QStringLiteral("*.sf3")}, QDir::Files, QDir::Name);
        if (!fonts.isEmpty())
            return fonts.first().filePath();
    }
    return {};
}

std::unique_ptr<MidiSynth> MidiSynth::create(int sampleRate, QString& error)
{
    routeFluidLog();
    const QString fontPath = soundFontPath();
    if (fontPath.isEmpty()) {
        error = QStringLiteral("no General MIDI SoundFont installed");
        return nullptr;
    }
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", sampleRate);
    fluid_settings_setnum(settings, "synth.gain", kGain);
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    const int soundFont = synth ? fluid_synth_sfload(synth, QFile::encodeName(fontPath).constData(), 1) : FLUID_FAILED;
    if (soundFont == FLUID_FAILED) {
        error = QStringLiteral("cannot load the SoundFont %1").arg(fontPath);
        delete_fluid_synth(synth);
        delete_fluid_settings(settings);
        return nullptr;
    }
    return std::unique_ptr<MidiSynth>(new MidiSynth(settings, synth));
}

MidiSynth::MidiSynth(fluid_settings_t* settings, fluid_synth_t* synth) : settings_(settings), synth_(synth)
{
    pinChannelInstruments();
}

MidiSynth::~MidiSynth()
{
    delete_fluid_synth(synth_);
    delete_fluid_settings(settings_);
}

void MidiSynth::pinChannelInstruments()
{
    const int channels = fluid_synth_count_midi_channels(synth_);
    for (int channel = 0; channel < channels; ++channel)
        pinInstrumentOf(channel);
}

void MidiSynth::pinInstrumentOf(int channel)
{
    if (fluid_preset_t* preset = fluid_synth_get_channel_preset(synth_, channel)) {
        fluid_synth_pin_preset(synth_, fluid_sfont_get_id(fluid_preset_get_sfont(preset)),
                               fluid_preset_get_banknum(preset), fluid_preset_get_num(preset));
    }
}

bool MidiSynth::pinInstrumentsOf(const MidiSequence& sequence, const Cancelled& cancelled)
{
    // Walks the piece's bank and program changes through the synth itself, so that its own
    // rules (drum channel, missing presets) choose the instruments that playing will choose.
    // Reading an instrument's samples can take a while: the walk stops when it is no longer wanted.
    fluid_synth_system_reset(synth_);
    bool whole = true;
    for (const MidiEvent& event : sequence.events) {
        const int channel = event.status & 0x0F;
        const int kind = event.status & 0xF0;
        if (kind == 0xB0 && (event.data1 == 0 || event.data1 == 32)) {
            fluid_synth_cc(synth_, channel, event.data1, event.data2);
        } else if (kind == 0xC0) {
            if (cancelled && cancelled()) {
                whole = false;
                break;
            }
            fluid_synth_program_change(synth_, channel, event.data1);
            pinInstrumentOf(channel);
        }
    }
    fluid_synth_system_reset(synth_);
    return whole;
}

void MidiSynth::restart()
{
    fluid_synth_all_sounds_off(synth_, -1);
    fluid_synth_system_reset(synth_);
    // The synth renders in blocks; what it rendered before the silence and has not handed
    // out yet is dropped, so that the next sound starts clean.
    const int block = fluid_synth_get_internal_bufsize(synth_);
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
    fluid_synth_write_float(synth_, frames, stereo, 0, 2, stereo, 1, 2);
    framesRendered_ += frames;
}

bool MidiSynth::ringing()
{
    return fluid_synth_get_active_voice_count(synth_) > 0;
}

} // namespace sound
