#pragma once

#include <QString>

class QApplication;

// The program as a whole: its title, its language, and its end.
namespace Program {

// The name of the program's menu entry (org.example.Rozuvururi.desktop) without its ending.
inline const QString DesktopFileName = QStringLiteral("org.example.Rozuvururi");

// Catches the termination signals (TERM, INT, HUP) from the very start: one that comes before
// the event loop runs ends the program as soon as it does, in order, with exit status 0.
void catchTerminationSignals();

// Prepares the application: the title "Miralude2", the menu entry that it belongs to, Qt's own
// translations for the system's language (so message boxes say "Ja" and "Nee" on a Dutch
// desktop), and an orderly end on a termination signal or a session logout.
void install(QApplication& app);

// The program ends at once with exit status 0: every screen that still exists goes without
// any closing step of its own, and no close request can hold the end up.
void end();

bool isEnding();

// Forgets an end that has run its course, once the event loop it left has returned: the program
// can then run again from its first screen in the same process (the monkey test does that
// after each farewell).
void forgetEnd();

} // namespace Program
