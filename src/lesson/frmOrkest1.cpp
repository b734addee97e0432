#include "lesson/frmOrkest1.h"

#include "kit/Accessibility.h"
#include "kit/Texts.h"

frmOrkest1::frmOrkest1()
    : LessonScreen(this)
{
    titleLine();
    Label* Label2 = heading(QStringLiteral("ER ZIJN VERSCHILLENDE SOORTEN ORKESTEN :"));
    // No border and the screen's own colour: the text stands on the screen.
    Text1 = textArea({.name = "Text1", .text = textResource(QStringLiteral(":/lesson/texts/orkest1_Text1.txt")),
                      .place = {360, 1200, 11295, 5415}, .back = LightGreen, .fore = Red, .font = Arial(14.25),
                      .border = false, .scrollBars = ScrollBars::None, .locked = true, .tabStop = false, .tabIndex = 4});
    Text2 = textArea({.name = "Text2", .text = textResource(QStringLiteral(":/lesson/texts/orkest1_Text2.txt")),
                      .place = {360, 6600, 11295, 855}, .back = LightYellow, .fore = Blue, .font = Arial(14.25),
                      .border = true, .scrollBars = ScrollBars::None, .locked = true, .tabStop = false, .tabIndex = 5});
    // A screen reader reads the first text under the screen's heading, the second by what it says.
    Accessibility::nameAfter(Text1, Label2);
    Text2->setAccessibleName(QStringLiteral("Verder met het symfonieorkest"));
    Image1 = picture({.name = "Image1", .place = {7560, 7560, 3735, 615}, .picture = ":/beeld/noten.gif",
                      .shows = QStringLiteral("Muzieknoten die over gekleurde strepen vliegen")});
    cmdEinde = verderButton(0);
    cmdLijst = woordenLijstButton(3);
}
