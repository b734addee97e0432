#pragma once

#include "kit/Program.h"

#include <QString>

// What the program calls itself: the caption of its green screens and the title line at their
// top, its title (a message box without a title of its own carries it, and the desktop groups the
// windows under it), and its menu entry.
inline const QString GreenCaption = QStringLiteral("MIRALUDE - DEEL 4 - ROZUVURURI");
inline const QString TitleCaption = QStringLiteral("MIRALUDE : uit liefde voor muziek.");
inline const QString ApplicationTitle = QStringLiteral("Miralude2");
// The name of the program's menu entry (org.example.rozuvururi.desktop) without its ending.
inline const QString DesktopFileName = QStringLiteral("org.example.rozuvururi");

inline const Program::Names ProgramNames{.title = ApplicationTitle, .desktopFileName = DesktopFileName};
