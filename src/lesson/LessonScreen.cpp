#include "lesson/LessonScreen.h"

#include "app/Hub.h"
#include "app/ProgramNames.h"
#include "lesson/LessonRoad.h"
#include "wordlist/WordListTrip.h"

LessonScreen::LessonScreen(ScreenClass self)
    : Screen(self, Look::GreenScreen, GreenCaption)
{
    if (const LessonRoad::Stop* next = LessonRoad::after(self.metaObject()))
        makesNext(next->make);
}

Label* LessonScreen::titleLine()
{
    return label({.name = "lblReken", .caption = TitleCaption, .place = {360, 0, 11175, 735},
                  .back = LightGreen, .fore = Blue, .font = Arial(27.75)});
}

Label* LessonScreen::heading(const QString& caption, int heightTwips)
{
    return label({.name = "Label2", .caption = caption, .place = {360, 720, 11175, heightTwips},
                  .back = LightGreen, .fore = DarkGreen, .font = Arial(18)});
}

Button* LessonScreen::verderButton(int tabIndex)
{
    return button({.name = "cmdEinde", .caption = "&Verder", .place = {5400, 7440, 1455, 615},
                   .font = ArialRegular(15.75), .tabStop = false, .tabIndex = tabIndex},
                  [this] { cmdEinde_Click(); });
}

Button* LessonScreen::woordenLijstButton(int tabIndex)
{
    return button({.name = "cmdLijst", .caption = "&WOORDEN- LIJST", .place = {360, 7440, 1335, 615},
                   .style = ButtonStyle::Graphical, .face = LightBlue, .font = Arial(9.75), .tabStop = false,
                   .tabIndex = tabIndex},
                  [this] { openWordList(*this); });
}

void LessonScreen::cmdEinde_Click()
{
    openScreen(nextScreen());
    closeScreen();
}
