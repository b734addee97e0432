#pragma once

// Where the benchmarks of the program's screens run: on the offscreen platform with SDL's silent
// audio device unless told otherwise, with the allocator set up as the program's main() sets it,
// in the repository's data folder, so that the shipped sounds, pictures and word list are used.
// Each benchmark target defines ROZ_SOURCE_DIR.

#include "core/Memory.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QtGlobal>

// Before the application object is made.
inline void setUpLikeTheProgram()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER"))
        qputenv("SDL_AUDIODRIVER", "dummy");
    Memory::setUp();
}

inline void useTheShippedData()
{
    QDir::setCurrent(QStringLiteral(ROZ_SOURCE_DIR "/data"));
}
