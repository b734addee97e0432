// Figures of the audio engine: memory with the SoundFont, time from Play to sound (also when the
// output rests, or has closed its device, after a quiet), the mixer's cost per second of sound
// against FluidSynth alone, the time to decode a sample, and how long setting a file and playing
// it holds up the calling thread.
//
// Uses data/Geluid/ballet.mid and data/Geluid/Viool2.mp3 when they are there, else makes
// a MIDI piece and an MP3 of its own. SDL_AUDIODRIVER chooses the output (dummy: SDL's
// silent device).

#include "SoundFixtures.h"
#include "sound/AudioEngine.h"
#include "sound/whole/WholeFile.h"
#include "sound/Loader.h"
#include "sound/MediaPlayer.h"
#include "sound/Mixer.h"
#include "sound/Voice.h"

#include "Timing.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <numeric>
#include <random>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using fixtures::MidiTrack;

namespace {

constexpr int kRate = 44100;
constexpr int kPeriod = 512;
constexpr int kRenderSeconds = 60;

double residentMegabytes()
{
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        long size = 0;
        if (std::fscanf(statm, "%ld %ld", &size, &pages) != 2)
            pages = 0;
        std::fclose(statm);
    }
    return pages * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

struct Inputs {
    QString midi;
    QString mp3;
};

Inputs findOrMakeInputs(const QTemporaryDir& dir)
{
    const QString shipped = QStringLiteral(ROZ_SOURCE_DIR "/data/Geluid/");
    Inputs inputs{shipped + "ballet.mid", shipped + "Viool2.mp3"};
    if (!QFileInfo(inputs.midi).isFile()) {
        // Strings and a flute in quarters, 32 bars at 120 beats per minute (64 s).
        MidiTrack strings, flute;
        strings.program(0, 0, 48);
        flute.program(0, 1, 73);
        for (int bar = 0; bar < 32; ++bar) {
            for (int beat = 0; beat < 4; ++beat) {
                const int key = 48 + (bar * 5 + beat * 7) % 24;
                strings.noteOn(0, 0, key, 90).noteOn(0, 0, key + 7, 80).noteOff(480, 0, key).noteOff(0, 0, key + 7);
                flute.noteOn(0, 1, key + 24, 100).noteOff(480, 1, key + 24);
            }
        }
        inputs.midi = dir.filePath(QStringLiteral("piece.mid"));
        fixtures::writeBytes(inputs.midi, fixtures::midiFile(1, 480, {strings.chunk(), flute.chunk()}));
    }
    if (!QFileInfo(inputs.mp3).isFile()) {
        inputs.mp3 = dir.filePath(QStringLiteral("sample.mp3"));
        fixtures::writeMp3(inputs.mp3, fixtures::sine(8 * kRate, 2, kRate, 440, 0.3f), 2, kRate);
    }
    std::printf("MIDI: %s\nMP3:  %s\n\n", qPrintable(inputs.midi), qPrintable(inputs.mp3));
    return inputs;
}

struct PlayTiming {
    double ms;                  // from Play until the next period was handed to the output
    bool soundsInFirstPeriod;   // the first sounding frame is in that period
};

PlayTiming timePlay(MediaPlayer& player)
{
    sound::Mixer& mixer = sound::AudioEngine::instance().mixer();
    const int period = sound::AudioEngine::instance().periodFrames();
    mixer.startCapture(8 * period);
    const Clock::time_point asked = Clock::now();
    const std::uint64_t mixedAtPlay = mixer.framesMixed();
    player.Play();
    while (mixer.framesMixed() == mixedAtPlay)
        std::this_thread::sleep_for(20us);
    const double ms = milliseconds(Clock::now() - asked);
    std::this_thread::sleep_for(30ms);
    const sound::Mixer::Capture capture = mixer.takeCapture();
    std::size_t first = 0;
    while (first < capture.stereo.size() / 2 && capture.stereo[2 * first] == 0 && capture.stereo[2 * first + 1] == 0)
        ++first;
    return {ms, capture.firstFrame + first < mixedAtPlay + period};
}

// Plays the player's file many times, each after `quiet` or, without it, from a random moment
// in the period on. The output rests after 1 s of quiet and closes its device 10 s later.
void measureLatency(MediaPlayer& player, const char* what, int trials, std::chrono::milliseconds quiet = {})
{
    std::mt19937 random(7);
    std::vector<double> latencies;
    int inFirstPeriod = 0;
    int resting = 0;
    for (int trial = 0; trial < trials; ++trial) {
        player.Stop();
        std::this_thread::sleep_for(quiet.count() ? quiet : std::chrono::microseconds(20'000 + random() % 12'000));
        resting += sound::AudioEngine::instance().isResting();
        const PlayTiming timing = timePlay(player);
        latencies.push_back(timing.ms);
        inFirstPeriod += timing.soundsInFirstPeriod;
    }
    player.Stop();
    const double mean = std::accumulate(latencies.begin(), latencies.end(), 0.0) / latencies.size();
    const auto [median, max] = summarise(latencies);
    std::printf("  %-34s mean %5.2f ms, median %5.2f ms, max %5.2f ms; sounding in the first period: %d of %d", what,
                mean, median, max, inFirstPeriod, trials);
    std::printf(quiet.count() ? " (resting before: %d)\n" : "\n", resting);
}

// Seconds of CPU per second of sound.
double renderCost(const std::function<void(float*, int)>& render)
{
    std::vector<float> buffer(2 * kPeriod);
    for (int i = 0; i < 2 * kRate / kPeriod; ++i) // two seconds to settle
        render(buffer.data(), kPeriod);
    // The whole process's time: what the engine's own threads render counts too.
    const double start = processCpuSeconds();
    const int periods = kRenderSeconds * kRate / kPeriod;
    for (int i = 0; i < periods; ++i)
        render(buffer.data(), kPeriod);
    return (processCpuSeconds() - start) / (double(periods) * kPeriod / kRate);
}

double fluidSynthAloneCost(const QString& midi)
{
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    fluid_settings_setnum(settings, "synth.gain", 0.6);
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_synth_sfload(synth, "/usr/share/sounds/sf2/FluidR3_GM.sf2", 1);
    fluid_player_t* player = new_fluid_player(synth);
    fluid_player_add(player, midi.toLocal8Bit().constData());
    fluid_player_set_loop(player, -1);
    fluid_player_play(player);
    const double cost = renderCost([&](float* stereo, int frames) { fluid_synth_write_float(synth, frames, stereo, 0, 2, stereo, 1, 2); });
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return cost;
}

void measureDecoding(const QString& path, const char* what)
{
    const Clock::time_point start = Clock::now();
    const std::optional<std::vector<float>> stereo = decodeWholeFile(path, kRate);
    const double taken = milliseconds(Clock::now() - start);
    const double seconds = stereo ? double(stereo->size() / 2) / kRate : 0;
    std::printf("  %-34s %6.1f s of sound in %6.1f ms (%4.0fx real time)\n", what, seconds, taken, seconds * 1000 / taken);
}

// setFileName and Play as a screen calls them: the time they take on the calling thread, and
// the time until the loader thread has the file ready (the sound starts in the next period).
void measureSetAndPlay(const QString& path, const char* what, int trials, bool newPlayer)
{
    sound::Loader& loader = sound::AudioEngine::instance().loader();
    std::vector<double> returned;
    std::vector<double> ready;
    std::unique_ptr<MediaPlayer> player;
    for (int trial = 0; trial < trials; ++trial) {
        if (newPlayer || !player)
            player = std::make_unique<MediaPlayer>();
        const Clock::time_point start = Clock::now();
        player->setFileName(path);
        player->Play();
        returned.push_back(milliseconds(Clock::now() - start));
        loader.waitUntilIdle();
        ready.push_back(milliseconds(Clock::now() - start));
        std::this_thread::sleep_for(20ms);
        player->Stop();
    }
    const auto [returnedMedian, returnedMax] = summarise(returned);
    const auto [readyMedian, readyMax] = summarise(ready);
    std::printf("  %-30s returns in median %6.3f ms, max %6.3f ms; ready after median %6.1f ms, max %6.1f ms (%d times)\n",
                what, returnedMedian, returnedMax, readyMedian, readyMax, trials);
}

} // namespace

int main()
{
    QTemporaryDir dir;
    const Inputs inputs = findOrMakeInputs(dir);

    std::printf("Memory (resident set)\n");
    const double before = residentMegabytes();
    sound::AudioEngine& engine = sound::AudioEngine::instance();
    const double withEngine = residentMegabytes();
    MediaPlayer background({0, -200}); // as the start screen's background player
    const Clock::time_point loadStart = Clock::now();
    background.setFileName(inputs.midi);
    engine.loader().waitUntilIdle();
    const double loadTime = milliseconds(Clock::now() - loadStart);
    const double withSoundFont = residentMegabytes();
    std::printf("  before the engine %.1f MB; engine and output %+.1f MB; SoundFont and the piece's instruments %+.1f MB\n"
                "  (first MIDI file set on a player, ready after %.0f ms)\n",
                before, withEngine - before, withSoundFont - withEngine, loadTime);
    {
        // The other player's synth, with the same piece: its own synth, the SoundFont shared.
        MediaPlayer other;
        other.setFileName(inputs.midi);
        engine.loader().waitUntilIdle();
        std::printf("  the same MIDI file set on a second player: %+.1f MB\n\n", residentMegabytes() - withSoundFont);
        other.setFileName(inputs.mp3); // its synth stays, as in the program
        engine.loader().waitUntilIdle();
    }

    std::printf("From Play to the first sounding frame handed to the output (%s, period %d frames = %.1f ms at %d Hz)\n",
                engine.hasDevice() ? "sound device" : "silent clock", engine.periodFrames(),
                engine.periodFrames() * 1000.0 / engine.mixer().sampleRate(), engine.mixer().sampleRate());
    MediaPlayer sample;
    sample.setFileName(inputs.mp3);
    engine.loader().waitUntilIdle();
    measureLatency(sample, "MP3 sample:", 40);
    measureLatency(background, "MIDI background track:", 40);
    measureLatency(sample, "MP3 sample, after 2 s of quiet:", 10, 2s);
    measureLatency(sample, "MP3 sample, after 12 s of quiet:", 4, 12s);
    std::printf("\n");

    std::printf("CPU per second of sound, rendered offline for %d s at %d Hz\n", kRenderSeconds, kRate);
    const double aloneCost = fluidSynthAloneCost(inputs.midi);
    sound::Mixer mixer(kRate);
    sound::Loader loader;
    sound::Voice music(mixer, loader, 1000, -200);
    sound::Voice instrument(mixer, loader, 1000, 0);
    music.load(inputs.midi);
    instrument.load(inputs.mp3);
    loader.waitUntilIdle();
    music.play();
    // The streams are rendered ahead on this thread before each period, as the feeder renders
    // them while the output plays.
    const auto renderAndMix = [&](float* stereo, int frames) {
        mixer.feeder().fillNow();
        mixer.mix(stereo, frames);
    };
    const double musicCost = renderCost(renderAndMix);
    instrument.play();
    const double mixCost = renderCost(renderAndMix);
    std::printf("  FluidSynth alone (its own file player):     %6.2f ms\n", aloneCost * 1000);
    std::printf("  engine: the MIDI track alone:               %6.2f ms  (%.2fx FluidSynth alone; aim: at most 1.0x)\n",
                musicCost * 1000, musicCost / aloneCost);
    std::printf("  engine: MIDI track and MP3 sample mixed:    %6.2f ms  (%.2fx FluidSynth alone)\n\n", mixCost * 1000,
                mixCost / aloneCost);

    std::printf("Decoding a whole sample, as the loader thread does after its file name is set\n");
    measureDecoding(inputs.mp3, "MP3:");
    const QString harp = QStringLiteral(ROZ_SOURCE_DIR "/data/Geluid/Harp.wav");
    if (QFileInfo(harp).isFile())
        measureDecoding(harp, "WAV (Harp.wav):");
    const QString halfRate = dir.filePath(QStringLiteral("half.wav"));
    fixtures::writeWav(halfRate, fixtures::sine(10 * kRate / 2, 1, kRate / 2, 440, 0.5f), 1, kRate / 2);
    measureDecoding(halfRate, "WAV at 22.05 kHz, resampled:");
    std::printf("\n");

    std::printf("setFileName and Play on the calling thread; the file is prepared on the loader thread\n");
    measureSetAndPlay(inputs.mp3, "MP3 sample:", 20, false);
    if (QFileInfo(harp).isFile())
        measureSetAndPlay(harp, "WAV (Harp.wav):", 20, false);
    measureSetAndPlay(halfRate, "WAV at 22.05 kHz, resampled:", 20, false);
    measureSetAndPlay(inputs.midi, "MIDI, first on a new player:", 5, true);
    measureSetAndPlay(inputs.midi, "MIDI, again on the player:", 20, false);
    return 0;
}
