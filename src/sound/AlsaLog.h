#pragma once

namespace sound {

// Keeps the ALSA library's own messages off standard error. SDL falls back on ALSA where there is
// no sound server, and without a sound card the library prints a few dozen lines of its
// configuration's complaints each time a device is looked for; what went wrong reaches the
// program's log through SDL's error text instead. Call before SDL's audio starts; safe to call
// again, and a no-op where the library is not installed.
void keepAlsaMessagesOffStandardError();

} // namespace sound
