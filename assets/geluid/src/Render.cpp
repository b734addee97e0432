#include "Render.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace geluid {

namespace {

constexpr double kLeadInSeconds = 0.0; // the first note starts the file: a click sounds at once
constexpr double kMaxTailSeconds = 2.5;
constexpr float kTailEnd = 1e-3f;             // -60 dB under the loudest moment
constexpr double kQuietNeededSeconds = 0.25;  // this long under kTailEnd ends the tail

struct Event {
    std::int64_t frame;
    int order; // at one frame: settings, then note-offs, then note-ons
    int channel;
    int kind;  // 0 program, 1 controller, 2 note off, 3 note on
    int a;
    int b;
};

struct SettingsDeleter {
    void operator()(fluid_settings_t* s) const { delete_fluid_settings(s); }
};
struct SynthDeleter {
    void operator()(fluid_synth_t* s) const { delete_fluid_synth(s); }
};

} // namespace

Audio render(const Score& score, const std::vector<Part>& parts, const std::string& soundFont)
{
    std::unique_ptr<fluid_settings_t, SettingsDeleter> settings(new_fluid_settings());
    if (!settings)
        throw std::runtime_error("FluidSynth settings could not be made");
    fluid_settings_setnum(settings.get(), "synth.sample-rate", kSampleRate);
    fluid_settings_setnum(settings.get(), "synth.gain", 0.5);
    fluid_settings_setint(settings.get(), "synth.reverb.active", 1);
    fluid_settings_setint(settings.get(), "synth.chorus.active", 0);
    fluid_settings_setint(settings.get(), "synth.dynamic-sample-loading", 1);
    std::unique_ptr<fluid_synth_t, SynthDeleter> synth(new_fluid_synth(settings.get()));
    if (!synth)
        throw std::runtime_error("FluidSynth could not be started");
    if (fluid_synth_sfload(synth.get(), soundFont.c_str(), 1) == FLUID_FAILED)
        throw std::runtime_error("cannot load the SoundFont " + soundFont);

    const auto frameAt = [&](std::int64_t tick) {
        return std::int64_t(std::llround((score.secondsAt(tick) + kLeadInSeconds) * kSampleRate));
    };
    std::vector<Event> events;
    for (const Part& part : parts) {
        const int ch = part.channel;
        if (ch != kPercussionChannel)
            events.push_back({0, 0, ch, 0, part.program, 0});
        events.push_back({0, 0, ch, 1, 7, part.volume});
        events.push_back({0, 0, ch, 1, 10, part.pan});
        events.push_back({0, 0, ch, 1, 91, part.reverb});
        events.push_back({0, 0, ch, 1, 93, 0});
        for (const Note& n : part.notes) {
            events.push_back({frameAt(n.tick), 2, ch, 3, n.key, n.velocity});
            events.push_back({frameAt(n.tick + n.length), 1, ch, 2, n.key, 0});
        }
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        return x.frame != y.frame ? x.frame < y.frame : x.order < y.order;
    });

    Audio audio;
    const auto renderUntil = [&](std::int64_t frame) {
        const std::size_t from = audio.frames();
        if (frame <= std::int64_t(from))
            return;
        audio.left.resize(std::size_t(frame));
        audio.right.resize(std::size_t(frame));
        fluid_synth_write_float(synth.get(), int(std::size_t(frame) - from), audio.left.data(), int(from), 1,
                                audio.right.data(), int(from), 1);
    };
    for (const Event& e : events) {
        renderUntil(e.frame);
        switch (e.kind) {
        case 0: fluid_synth_program_change(synth.get(), e.channel, e.a); break;
        case 1: fluid_synth_cc(synth.get(), e.channel, e.a, e.b); break;
        case 2: fluid_synth_noteoff(synth.get(), e.channel, e.a); break;
        case 3: fluid_synth_noteon(synth.get(), e.channel, e.a, e.b); break;
        }
    }
    // The score's last bar may end after the last note (a closing rest).
    renderUntil(frameAt(score.endTick));

    float loudest = 0.0f;
    for (std::size_t i = 0; i < audio.frames(); ++i)
        loudest = std::max({loudest, std::fabs(audio.left[i]), std::fabs(audio.right[i])});
    const std::int64_t block = kSampleRate / 20;
    const std::int64_t tailEnd = std::int64_t(audio.frames()) + std::int64_t(kMaxTailSeconds * kSampleRate);
    std::int64_t quietFrames = 0;
    while (quietFrames < std::int64_t(kQuietNeededSeconds * kSampleRate) && std::int64_t(audio.frames()) < tailEnd) {
        const std::size_t from = audio.frames();
        renderUntil(std::int64_t(from) + block);
        float peak = 0.0f;
        for (std::size_t i = from; i < audio.frames(); ++i)
            peak = std::max({peak, std::fabs(audio.left[i]), std::fabs(audio.right[i])});
        quietFrames = peak < loudest * kTailEnd ? quietFrames + block : 0;
    }
    return audio;
}

} // namespace geluid
