#pragma once

#include <QString>

#include <span>

class Screen;
struct QMetaObject;

// The road of the lesson, the one place that knows it: lesson screens 1 to 6 in order, then the
// interactive orchestra. Each lesson screen's "&Verder" opens the screen after its own; lesson
// screens 1 to 5 open the word list, writing their return code into the start screen's
// txtLijst, and the word list's "&Sluiten" shows again the screen that the code names.
namespace LessonRoad {

struct Stop {
    const QMetaObject* screen; // the screen's class
    Screen* (*make)();         // a new screen of that class
    const char* wordListCode;  // what it writes into txtLijst; nullptr: it opens no word list

    QString name() const; // its class's name, "frmOrkest1"
};

// frmOrkest1, frmOrkest2, frmOrkest3, frmOrkest3b, frmOrkest3c, frmOrkest4a, frmOrkest4.
std::span<const Stop> stops();

// The stop of a screen of that class, or nullptr when the road does not pass it.
const Stop* stopOf(const QMetaObject& screenClass);
// The stop after that one, or nullptr at the end of the road (or off it).
const Stop* after(const QMetaObject& screenClass);

} // namespace LessonRoad
