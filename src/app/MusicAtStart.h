#pragma once

#include <QString>
#include <QStringList>

// Whether the start screen starts with the background music on. It does, unless a school has
// chosen otherwise: for every start on a machine, in the system's settings file, or for one
// start, on the command line, which goes first:
//
//   rozuvururi.conf in the system's configuration folder (/etc/xdg, or the first folder of
//   $XDG_CONFIG_DIRS that holds one), read as an INI file:     muziek=uit
//   the command line:                                           rozuvururi --muziek=uit
//
// The value is "aan" or "uit" ("on" and "off" too, in any letter case). With "uit" the music
// flag starts as "2": the switch offers "AAN", as after a press on "UIT", and no music sounds
// until the child switches it on. A file that cannot be read, or a value other than these,
// keeps the music on, with one line on the log.
namespace MusicAtStart {

enum class Choice { On, Off };

// The settings file's name in a configuration folder.
inline const QString SettingsFileName = QStringLiteral("rozuvururi.conf");

// What the program's arguments (its own name first) and the system's settings file say.
Choice read(const QStringList& arguments);

// The choice the start screen's load step follows; on until the program chooses.
void choose(Choice choice);
Choice chosen();

} // namespace MusicAtStart
