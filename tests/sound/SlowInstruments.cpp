// The real program as the end-while-loading test runs it, with a SoundFont whose instruments
// take as long to read as the test wants (SLOW_INSTRUMENTS):
//   "until-the-end": every instrument waits until the program is ending (its loader is told to
//                    stop), then is read;
//   "never":         the first instrument never comes, as from a drive that no longer answers.
// Each instrument read is announced on standard error.
// The program's calls to read an instrument are routed here by the linker (--wrap).

#include "sound/AudioEngine.h"

#include <fluidsynth.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <thread>

extern "C" int __real_fluid_synth_pin_preset(fluid_synth_t* synth, int font, int bank, int program);

extern "C" int __wrap_fluid_synth_pin_preset(fluid_synth_t* synth, int font, int bank, int program)
{
    using namespace std::chrono_literals;
    const char* const slow = std::getenv("SLOW_INSTRUMENTS");
    // The test's cue: the loader is inside the preparation, past every check for the end.
    std::fprintf(stderr, "reading the instrument of bank %d, program %d\n", bank, program);
    if (slow && std::strcmp(slow, "never") == 0) {
        for (;;)
            std::this_thread::sleep_for(1h);
    }
    if (slow && std::strcmp(slow, "until-the-end") == 0) {
        // Instruments are read on the loader thread, while the engine and its loader live.
        static const sound::Loader& loader = sound::AudioEngine::instance().loader();
        while (!loader.stopping())
            std::this_thread::sleep_for(1ms);
    }
    return __real_fluid_synth_pin_preset(synth, font, bank, program);
}
