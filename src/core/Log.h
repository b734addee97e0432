#pragma once

#include <QLoggingCategory>

// What the program tells whoever looks at its output: one category per subsystem, so that
// QT_LOGGING_RULES can silence or widen each of them ("rozuvururi.sound.warning=false").
// Problems are warnings: a file that cannot be used, a device that went away.
Q_DECLARE_LOGGING_CATEGORY(lcScreens)   // rozuvururi.screens
Q_DECLARE_LOGGING_CATEGORY(lcSound)     // rozuvururi.sound: never written from the audio thread
Q_DECLARE_LOGGING_CATEGORY(lcWordList)  // rozuvururi.wordlist
Q_DECLARE_LOGGING_CATEGORY(lcPictures)  // rozuvururi.pictures
