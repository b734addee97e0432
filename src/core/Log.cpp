#include "core/Log.h"

// Debug lines are for finding faults: they show only when asked for, for example with
// QT_LOGGING_RULES="rozuvururi.sound.debug=true".

Q_LOGGING_CATEGORY(lcScreens, "rozuvururi.screens", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSound, "rozuvururi.sound", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWordList, "rozuvururi.wordlist", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPictures, "rozuvururi.pictures", QtInfoMsg)
