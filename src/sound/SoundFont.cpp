#include "sound/SoundFont.h"

#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fluidsynth.h>

namespace sound {
namespace {

// FluidSynth's errors go to our log; its warnings and chatter are left out.
void forwardFluidLog(int, const char* message, void*)
{
    qCWarning(lcSound, "FluidSynth: %s", message);
}

// Before FluidSynth's first settings. Its synths only render into our mixer, so none of its
// own audio drivers is registered: each new settings would otherwise ask every driver for its
// devices, SDL's among them, and read SDL's list of devices on the loader thread while the
// output's clock thread may be starting SDL's audio anew (which frees that list).
void setUpFluidSynth()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const char* noDrivers[] = {nullptr};
        fluid_audio_driver_register(noDrivers);
        fluid_set_log_function(FLUID_PANIC, forwardFluidLog, nullptr);
        fluid_set_log_function(FLUID_ERR, forwardFluidLog, nullptr);
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
        fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
    });
}

} // namespace

QString SoundFont::path()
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

std::shared_ptr<SoundFont> SoundFont::shared(QString& error)
{
    // Never destroyed: the loader thread may still make a synth while the program's statics
    // are being destroyed at its end.
    struct Registry {
        std::mutex mutex;
        std::weak_ptr<SoundFont> loaded;
    };
    static Registry* const registry = new Registry;
    std::lock_guard guard(registry->mutex);
    std::weak_ptr<SoundFont>& loaded = registry->loaded;
    if (std::shared_ptr<SoundFont> font = loaded.lock())
        return font;

    setUpFluidSynth();
    const QString fontPath = path();
    if (fontPath.isEmpty()) {
        error = QStringLiteral("no General MIDI SoundFont installed");
        return nullptr;
    }
    // The holder only keeps the SoundFont: no voices to speak of, no effects.
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setint(settings, "synth.polyphony", 1);
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_synth_t* holder = new_fluid_synth(settings);
    // Loaded without selecting the default instruments on the holder's channels.
    const int id = holder ? fluid_synth_sfload(holder, QFile::encodeName(fontPath).constData(), 0) : FLUID_FAILED;
    fluid_sfont_t* font = id == FLUID_FAILED ? nullptr : fluid_synth_get_sfont_by_id(holder, id);
    if (!font) {
        error = QStringLiteral("cannot load the SoundFont %1").arg(fontPath);
        delete_fluid_synth(holder);
        delete_fluid_settings(settings);
        return nullptr;
    }
    std::shared_ptr<SoundFont> shared(new SoundFont(settings, holder, font, id));
    loaded = shared;
    return shared;
}

SoundFont::SoundFont(fluid_settings_t* settings, fluid_synth_t* holder, fluid_sfont_t* font, int id)
    : settings_(settings), holder_(holder), font_(font), id_(id)
{
}

SoundFont::~SoundFont()
{
    delete_fluid_synth(holder_);
    delete_fluid_settings(settings_);
}

void SoundFont::hidePresets(bool hidden)
{
    // The bank offset belongs to the SoundFont itself, so it holds in every synth that holds it:
    // banks moved beyond any that MIDI can select.
    constexpr int kBeyondEveryBank = 1 << 20;
    fluid_synth_set_bank_offset(holder_, id_, hidden ? kBeyondEveryBank : 0);
}

void SoundFont::pin(int bank, int program)
{
    if (pins_[{bank, program}]++ == 0)
        fluid_synth_pin_preset(holder_, id_, bank, program);
}

void SoundFont::release(int bank, int program)
{
    const auto pinned = pins_.find({bank, program});
    if (pinned == pins_.end() || --pinned->second > 0)
        return;
    pins_.erase(pinned);
    fluid_synth_unpin_preset(holder_, id_, bank, program);
}

int SoundFont::pinnedInstruments()
{
    std::lock_guard guard(mutex_);
    return static_cast<int>(pins_.size());
}

} // namespace sound
