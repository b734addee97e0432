#include "sound/AlsaLog.h"

#include <dlfcn.h>

#include <mutex>

namespace sound {
namespace {

// The library's snd_lib_error_handler_t. It may be called on SDL's audio thread too: it does
// nothing.
void dropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetErrorHandler = int (*)(ErrorHandler);

} // namespace

void keepAlsaMessagesOffStandardError()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // The same library that SDL loads for its ALSA driver (by the same name), kept loaded
        // for the rest of the process, so that the handler stays in place.
        void* const alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!alsa)
            return;
        if (const auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&dropAlsaMessage);
    });
}

} // namespace sound
