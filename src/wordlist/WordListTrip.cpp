#include "wordlist/WordListTrip.h"

#include "app/Hub.h"
#include "lesson/LessonRoad.h"
#include "wordlist/frmLijst.h"

void openWordList(Screen& lessonScreen)
{
    const LessonRoad::Stop* stop = LessonRoad::stopOf(*lessonScreen.metaObject());
    const QString returnCode = stop && stop->wordListCode ? QLatin1String(stop->wordListCode) : QString();
    openScreen(new frmLijst);
    setSharedFlag(SharedFlag::txtLijst, returnCode);
    lessonScreen.hideScreen();
}

void showLessonScreenOf(const QString& code)
{
    // Compared as text, as every shared flag is.
    for (const LessonRoad::Stop& stop : LessonRoad::stops()) {
        if (!stop.wordListCode || code != QLatin1String(stop.wordListCode))
            continue;
        if (Screen* screen = Screen::find(*stop.screen))
            screen->showScreen();
    }
}
