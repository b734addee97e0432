#include "core/Log.h"

Q_LOGGING_CATEGORY(lcScreens, "rozuvururi.screens")
Q_LOGGING_CATEGORY(lcSound, "rozuvururi.sound")
Q_LOGGING_CATEGORY(lcWordList, "rozuvururi.wordlist")
Q_LOGGING_CATEGORY(lcPictures, "rozuvururi.pictures")
