#include "wordlist/WordListTrip.h"

#include "app/Hub.h"
#include "lesson/frmOrkest1.h"
#include "lesson/frmOrkest2.h"
#include "lesson/frmOrkest3.h"
#include "lesson/frmOrkest3b.h"
#include "lesson/frmOrkest3c.h"
#include "wordlist/frmLijst.h"

#include <array>

namespace {

// The lesson screens that open the word list, each with the return code that it writes into
// the start screen's txtLijst.
struct WordListReturn {
    const char* code;
    bool (*isScreen)(const Screen& screen);
    Screen* (*findScreen)();
};

template <typename T>
bool isScreen(const Screen& screen)
{
    return qobject_cast<const T*>(&screen) != nullptr;
}

template <typename T>
Screen* findScreen()
{
    return Screen::find<T>();
}

template <typename T>
constexpr WordListReturn returnTo(const char* code)
{
    return {code, &isScreen<T>, &findScreen<T>};
}

constexpr std::array<WordListReturn, 5> WordListReturns{{
    returnTo<frmOrkest1>("33"),
    returnTo<frmOrkest2>("34"),
    returnTo<frmOrkest3>("35"),
    returnTo<frmOrkest3b>("36"),
    returnTo<frmOrkest3c>("37"),
}};

} // namespace

void openWordList(Screen& lessonScreen)
{
    QString returnCode;
    for (const WordListReturn& row : WordListReturns) {
        if (row.isScreen(lessonScreen))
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
        if (Screen* screen = row.findScreen())
            screen->showScreen();
    }
}
