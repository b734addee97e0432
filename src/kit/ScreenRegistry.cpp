/*
 * Keeps a table from each class's meta-object to its one registered screen, which the lookups
 * read. Its entries are QPointers, so one can outlive its screen and then reads as null.
 * makeNextNow() prepares a screen outside the table; nextScreen() enters it through takeNext() or,
 * when none is ready, makes one on the spot.
 */
#include "kit/Screen.h"

#include "core/Log.h"

#include <QHash>

// The screens that exist, at most one of each class, and the screen that one makes ahead of its
// "Verder".

namespace {

QHash<const QMetaObject*, QPointer<Screen>>& registry()
{
    static QHash<const QMetaObject*, QPointer<Screen>> screens;
    return screens;
}

} // namespace

void Screen::enterRegistry()
{
    // Call this once per screen: a second call would find the screen itself and close it.
    if (Screen* existing = find(class_)) {
        qCWarning(lcScreens, "%s opened while it existed; the old one is closed", qPrintable(objectName()));
        existing->closeScreen();
    }
    registry().insert(&class_, this);
}

void Screen::leaveRegistry()
{
    auto& screens = registry();
    const auto it = screens.find(&class_);
    // A screen made ahead is not in the table, but another of its class may be, and that entry
    // must stay.
    if (it != screens.end() && (it->isNull() || it->data() == this))
        screens.erase(it);
}

Screen* Screen::find(const QMetaObject& screenClass)
{
    const auto it = registry().constFind(&screenClass);
    return it == registry().constEnd() ? nullptr : it->data();
}

Screen* Screen::find(const QString& name)
{
    for (auto it = registry().cbegin(); it != registry().cend(); ++it) {
        if (QLatin1String(it.key()->className()) == name)
            return it->data();
    }
    return nullptr;
}

QStringList Screen::existingScreens()
{
    QStringList names;
    for (auto it = registry().cbegin(); it != registry().cend(); ++it) {
        if (!it->isNull())
            names << QLatin1String(it.key()->className());
    }
    names.sort();
    return names;
}

void Screen::closeAllScreens()
{
    // A copy, so that a screen leaving the table while it is deleted cannot upset the loop.
    const auto screens = registry().values();
    for (const QPointer<Screen>& screen : screens) {
        if (screen)
            delete screen.data();
    }
    registry().clear();
}

void Screen::makeNextNow()
{
    if (closing_ || next_ || !makeNext_)
        return;
    makingAhead = true;
    Screen* next = makeNext_();
    makingAhead = false;
    if (filledRoom().isValid())
        next->resize(filledRoom());
    next->makeReady();
    next_ = next;
}

Screen* Screen::nextScreen()
{
    if (Screen* ready = takeNext())
        return ready;
    return makeNext_ ? makeNext_() : nullptr;
}

Screen* Screen::takeNext()
{
    Screen* next = next_.data();
    // Cleared before the handover, so a second call gives nullptr and cannot register the same
    // screen twice.
    next_ = nullptr;
    if (next)
        next->enterRegistry();
    return next;
}
