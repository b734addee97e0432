#pragma once

#include <QString>

class QApplication;
class QProcessEnvironment;

// The program as a whole: its names, its language, and its end.
namespace Program {

// What a program is called: its title (the application's name, which desktops group its windows
// under) and the name of its menu entry (its .desktop file, without the ending).
struct Names {
    QString title;
    QString desktopFileName;
};

// Where the program's windows go. Qt's Wayland plugin can neither place a window (the splash
// would not be centred, nor a message box over its screen) nor leave out the window buttons it
// draws itself; an X server can, and a Wayland desktop usually has one beside it (XWayland).
enum class WindowSystem {
    AsTheUserSaid,   // QT_QPA_PLATFORM names a platform: it is kept
    AsQtChooses,     // not a Wayland session: Qt's own choice (X11)
    XWayland,        // a Wayland session with an X server: X11 ("xcb"), Wayland if that fails
    WaylandWithoutX, // a Wayland session without an X server: Qt's Wayland plugin, as it is
};
WindowSystem windowSystemFor(const QProcessEnvironment& session);

// Applies windowSystemFor() to the program's own environment before the application is made;
// on a Wayland desktop without XWayland it says once on the log that windows cannot be placed.
void chooseWindowSystem();

// Catches the termination signals (TERM, INT, HUP) from the very start: one that comes before
// the event loop runs ends the program as soon as it does, in order, with exit status 0.
void catchTerminationSignals();

// Prepares the application: the program's own face (Arial) for every text, its title, the menu
// entry that it belongs to, Qt's own translations for the system's language (so message boxes
// say "Ja" and "Nee" on a Dutch desktop), and an orderly end on a termination signal or a session
// logout.
void install(QApplication& app, const Names& names);

// The program ends at once with exit status 0: every screen that still exists goes without
// any closing step of its own, and no close request can hold the end up.
void end();

bool isEnding();

// Forgets an end that has run its course, once the event loop it left has returned: the program
// can then run again from its first screen in the same process (the monkey test does that
// after each farewell).
void forgetEnd();

} // namespace Program
