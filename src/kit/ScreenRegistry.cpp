#include "kit/Screen.h"

#include "core/Log.h"

// The screens that exist, at most one of each, and the screen that one makes ahead of its "Verder".

QHash<QString, QPointer<Screen>>& Screen::registry()
{
    static QHash<QString, QPointer<Screen>> screens;
    return screens;
}

void Screen::enterRegistry()
{
    if (Screen* existing = find(objectName())) {
        qCWarning(lcScreens, "%s opened while it existed; the old one is closed", qPrintable(objectName()));
        existing->closeScreen();
    }
    registry().insert(objectName(), this);
}

Screen* Screen::find(const QString& name)
{
    const auto it = registry().constFind(name);
    return it == registry().constEnd() ? nullptr : it->data();
}

QStringList Screen::existingScreens()
{
    QStringList names;
    for (auto it = registry().cbegin(); it != registry().cend(); ++it) {
        if (!it->isNull())
            names << it.key();
    }
    names.sort();
    return names;
}

void Screen::closeAllScreens()
{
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

Screen* Screen::takeNext()
{
    Screen* next = next_.data();
    next_ = nullptr;
    if (next)
        next->enterRegistry();
    return next;
}
