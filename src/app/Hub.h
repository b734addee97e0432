#pragma once

#include <QString>

class MediaPlayer;
class Screen;

// What the rest of the program uses of the start screen. The start screen is the hub of the
// program: it holds eenForm, the shared flags and the two players, and the other screens and the
// music controller reach them only through these calls.

// Opens a screen: the start screen's eenForm names it, and it is shown through eenForm.
// Before the start screen exists (the splash and the introduction), the screen is just shown.
void openScreen(Screen* screen);

// Shows a hidden screen again through eenForm, which names it from now on.
void showAgain(Screen* screen);
// Shows the start screen again through eenForm.
void showStartScreenAgain();
// Shows the start screen again without naming it in eenForm.
void showStartScreenLeavingEenForm();

// The shared flags that the screens write and read: short texts compared exactly, never cleared.
enum class SharedFlag {
    txtMuziek, // the music flag: "1" on, "2" off
    txtLijst,  // the lesson screen that opened the word list, "33" to "37"
    txtHelp,   // "1": help was opened from the word list
    txtInfo,   // "1": the information screen was opened from the start screen
};
QString sharedFlag(SharedFlag flag);
void setSharedFlag(SharedFlag flag, const QString& text);

// The player of the background music.
MediaPlayer& backgroundPlayer();
// The player of the orchestra screen's samples.
MediaPlayer& samplePlayer();

// The start screen's "&AAN" made invisible: StartMuziek's step when the first track is missing.
void hideCmdAan();

// The background music, brought in line with the music flag as the screens change (app/Muziek.h).
void WisselMuziek();
void switchBackgroundTrack();
