#include "lesson/LessonScreen.h"

#include "kit/Accessibility.h"
#include "kit/Texts.h"
#include "wordlist/WordListTrip.h"

LessonScreen::LessonScreen(const QString& name)
    : Screen(name, Look::Green)
{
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

TextArea* LessonScreen::longText(const QString& resourcePath, QLabel* heading)
{
    TextArea* text = textArea({.name = "Text1", .text = textResource(resourcePath), .place = {360, 1200, 11175, 6135},
                     .back = LightYellow, .fore = Red, .font = Arial(14.25), .border = true,
                     .scrollBars = ScrollBars::Vertical, .locked = true, .tabStop = false, .tabIndex = 4});
    Accessibility::nameAfter(text, heading);
    return text;
}

Picture* LessonScreen::silhouetteStrip(const char* picture)
{
    return Screen::picture({.name = "Image1", .place = {6840, 7440, 4695, 615}, .picture = picture,
                            .shows = QStringLiteral("Silhouetten van een orkest, met de dirigent in het midden")});
}

Button* LessonScreen::verderButton(int tabIndex, std::function<void()> onClick)
{
    return button({.name = "cmdEinde", .caption = "&Verder", .place = {5400, 7440, 1455, 615},
                   .font = ArialRegular(15.75), .tabStop = false, .tabIndex = tabIndex},
                  std::move(onClick));
}

Button* LessonScreen::woordenLijstButton(int tabIndex)
{
    return button({.name = "cmdLijst", .caption = "&WOORDEN- LIJST", .place = {360, 7440, 1335, 615},
                   .style = ButtonStyle::Graphical, .face = LightBlue, .font = Arial(9.75), .tabStop = false,
                   .tabIndex = tabIndex},
                  [this] { openWordList(*this); });
}
