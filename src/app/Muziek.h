#pragma once

// The background music: started once by the start screen's load step, brought in line with
// the music flag (and toggled while the flag is on) whenever the screens change.
namespace Muziek {

// Starts the first background track, when its file is there under exactly its own name.
void StartMuziek();

// The music flag off: stop. On: stop the music that plays, start the music that is stopped.
void WisselMuziek();

// Switch the background track: the background player gets the second track, then WisselMuziek.
void switchBackgroundTrack();

} // namespace Muziek
