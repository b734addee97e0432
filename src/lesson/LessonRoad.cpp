/*
 * Keeps the lesson's order in one constant table, whose rows pair a screen class's meta-object
 * with a function that creates such a screen; finding a screen's stop and its successor both
 * search that table.
 */
#include "lesson/LessonRoad.h"

#include "lesson/frmOrkest1.h"
#include "lesson/frmOrkest2.h"
#include "lesson/frmOrkest3.h"
#include "lesson/frmOrkest3b.h"
#include "lesson/frmOrkest3c.h"
#include "lesson/frmOrkest4.h"
#include "lesson/frmOrkest4a.h"

#include <array>

namespace LessonRoad {

namespace {

template <typename T>
Screen* make()
{
    return new T;
}

template <typename T>
constexpr Stop stop(const char* wordListCode = nullptr)
{
    return {&T::staticMetaObject, &make<T>, wordListCode};
}

constexpr std::array Road{
    stop<frmOrkest1>("33"),
    stop<frmOrkest2>("34"),
    stop<frmOrkest3>("35"),
    stop<frmOrkest3b>("36"),
    stop<frmOrkest3c>("37"),
    stop<frmOrkest4a>(),
    stop<frmOrkest4>(),
};

} // namespace

QString Stop::name() const
{
    return QLatin1String(screen->className());
}

std::span<const Stop> stops()
{
    return Road;
}

const Stop* stopOf(const QMetaObject& screenClass)
{
    for (const Stop& s : Road) {
        // Meta-objects are compared by address, so a subclass with a meta-object of its own is not
        // found.
        if (s.screen == &screenClass)
            return &s;
    }
    return nullptr;
}

const Stop* after(const QMetaObject& screenClass)
{
    const Stop* s = stopOf(screenClass);
    // Stops lie side by side in Road, so the successor is simply the next element; frmOrkest4, the
    // last, gives nullptr.
    return s && s + 1 != Road.data() + Road.size() ? s + 1 : nullptr;
}

} // namespace LessonRoad
