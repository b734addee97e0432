#include "wordlist/WordListTrip.h"

#include "app/Hub.h"
#include "wordlist/frmLijst.h"

void openWordList(Screen& lessonScreen)
{
    QString returnCode;
    for (const WordListReturn& row : WordListReturns) {
        if (lessonScreen.objectName() == QLatin1String(row.lessonScreen))
            returnCode = QLatin1String(row.code);
    }
    openScreen(new frmLijst);
    setSharedFlag(SharedFlag::txtLijst, returnCode);
    lessonScreen.hideScreen();
}

void showLessonScreenOf(const QString& code)
{
    for (const WordListReturn& row : WordListReturns) {
        if (code != QLatin1String(row.code))
            continue;
        if (Screen* screen = Screen::find(QLatin1String(row.lessonScreen)))
            screen->showScreen();
    }
}
