// Plays one file through the program's sound engine and says what the engine ran on:
//
//   soundserver_player [--choose-buffer] FILE
//
// prints "<SDL driver> <frames per period> <output delay in frames>" once FILE has been played. With --choose-buffer it
// starts as the program does, asking the sound server for the engine's buffer first thing.

#include "sound/AudioEngine.h"
#include "sound/MediaPlayer.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

int main(int argc, char* argv[])
{
    const bool choose = argc > 2 && std::strcmp(argv[1], "--choose-buffer") == 0;
    if (argc < 2 || (argc > 2 && !choose)) {
        std::fprintf(stderr, "usage: soundserver_player [--choose-buffer] FILE\n");
        return 2;
    }
    if (choose)
        sound::AudioEngine::chooseServerBuffer();
    sound::AudioEngine& engine = sound::AudioEngine::instance();
    if (!engine.hasDevice()) {
        std::fprintf(stderr, "soundserver_player: no sound device\n");
        return 1;
    }
    MediaPlayer player;
    player.setFileName(QString::fromLocal8Bit(argv[argc - 1]));
    player.Play();
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (player.PlayState() != 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // What the output still holds plays out before the stream closes: the delay the engine
    // tells, and a margin for the sink's own.
    const int delayMs = 1000 * engine.outputDelayFrames() / engine.mixer().sampleRate();
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs + 300));
    std::printf("%s %d %d\n", SDL_GetCurrentAudioDriver(), engine.periodFrames(), engine.outputDelayFrames());
    return player.PlayState() == 0 ? 0 : 1;
}
