// The level of every shipped sound as the program plays it: each MIDI track and sample on the
// player that plays it (the background tracks 2 dB down, the conductor's overture and the
// instrument samples at full level), through the engine's mixer and its limiter. Prints the
// peak before the limiter (what the synth or the file gives), the peak as played, the loudness
// (ITU-R BS.1770, as the sounds were made to) and how many frames the limiter touched; then the
// loudest sample over each background track.

#include "SoundFixtures.h"
#include "sound/whole/WholeFile.h"
#include "sound/Limiter.h"
#include "sound/Loader.h"
#include "sound/Mixer.h"
#include "sound/Voice.h"

#include "Audio.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRate = geluid::kSampleRate;
constexpr int kPeriod = 512;
const QString kDir = QStringLiteral(ROZ_SOURCE_DIR "/data/Geluid/");

struct Played {
    std::vector<float> before; // the sum of the voices, before the limiter
    std::vector<float> after;  // as the output gets it
};

double decibels(double level)
{
    return level > 0 ? 20 * std::log10(level) : -200.0;
}

geluid::Audio audioOf(const std::vector<float>& stereo)
{
    geluid::Audio audio;
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
        audio.left.push_back(stereo[i]);
        audio.right.push_back(stereo[i + 1]);
    }
    return audio;
}

float gainOf(int volume)
{
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

// One pass of each file on its player, mixed period by period as the output asks for it.
Played play(const std::vector<std::pair<QString, int>>& files)
{
    sound::Mixer mixer(kRate);
    sound::Loader loader;
    std::vector<std::unique_ptr<sound::Voice>> voices;
    Played played;
    for (const auto& [name, volume] : files) {
        voices.push_back(std::make_unique<sound::Voice>(mixer, loader, 1, volume));
        voices.back()->load(kDir + name);
        // The same, whole and before any limiter, scaled as the player scales it.
        const std::optional<std::vector<float>> whole = decodeWholeFile(kDir + name, kRate);
        if (!whole)
            return {};
        played.before.resize(std::max(played.before.size(), whole->size()));
        for (std::size_t i = 0; i < whole->size(); ++i)
            played.before[i] += gainOf(volume) * (*whole)[i];
    }
    loader.waitUntilIdle();
    for (const auto& voice : voices)
        voice->play();
    played.after.resize(played.before.size());
    for (std::size_t frame = 0; frame < played.after.size() / 2; frame += kPeriod) {
        mixer.feeder().fillNow();
        mixer.mix(played.after.data() + 2 * frame, static_cast<int>(std::min<std::size_t>(kPeriod, played.after.size() / 2 - frame)));
    }
    return played;
}

void report(const char* what, const Played& played)
{
    if (played.after.empty()) {
        std::printf("  %-34s cannot be decoded\n", what);
        return;
    }
    std::size_t touched = 0;
    for (std::size_t i = 0; i < played.after.size(); ++i)
        touched += played.after[i] != played.before[i];
    std::printf("  %-34s before %+6.2f dBFS   played %+6.2f dBFS   %6.2f LUFS   limiter on %5.2f%% of the frames\n", what,
                decibels(fixtures::peak(played.before.data(), played.before.size())),
                decibels(fixtures::peak(played.after.data(), played.after.size())), geluid::measure(audioOf(played.after)).loudnessLufs,
                100.0 * touched / played.after.size());
}

} // namespace

int main()
{
    constexpr int kBackground = -200;
    constexpr int kSamples = 0;
    const char* const samples[] = {"Piccolo2.mp3", "Altviool2.mp3", "Cello2.mp3",    "Trompet2.mp3", "Tuba2.mp3",
                                   "Fagot2.mp3",   "Hobo2.mp3",     "Klarinet2.mp3", "Hoorn2.mp3",   "Contrabas2.mp3",
                                   "Viool2.mp3",   "Trombone2.mp3", "Saxofoon2.mp3", "Dwarsfluit2.mp3", "Harp.wav",
                                   "Pauk2.mp3",    "2Viool.mp3"};

    std::printf("Level as played, %d Hz; the limiter's ceiling %+.2f dBFS\n\n", kRate, decibels(sound::Limiter::kCeiling));
    std::printf("Background tracks (MediaPlayer1, -2 dB)\n");
    for (const char* track : {"radetsky.mid", "ballet.mid"})
        report(track, play({{QString::fromLatin1(track), kBackground}}));
    std::printf("\nThe conductor's overture and the instrument samples (MediaPlayer2, 0 dB)\n");
    report("OuvFigaro.mid", play({{QStringLiteral("OuvFigaro.mid"), kSamples}}));
    for (const char* sample : samples)
        report(sample, play({{QString::fromLatin1(sample), kSamples}}));

    std::printf("\nA sample over the background music (the loudest-peaking samples)\n");
    for (const char* track : {"radetsky.mid", "ballet.mid"}) {
        for (const char* sample : {"Pauk2.mp3", "Trompet2.mp3"}) {
            const QString what = QStringLiteral("%1 + %2").arg(QLatin1String(track), QLatin1String(sample));
            report(qPrintable(what), play({{QString::fromLatin1(track), kBackground}, {QString::fromLatin1(sample), kSamples}}));
        }
    }
    return 0;
}
