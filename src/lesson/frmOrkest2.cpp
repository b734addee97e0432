#include "lesson/frmOrkest2.h"

#include "kit/Accessibility.h"
#include "kit/Texts.h"

frmOrkest2::frmOrkest2()
    : LessonScreen(this)
{
    titleLine();
    Label* Label2 = heading(QStringLiteral("Een orkest wordt altijd opgesteld in een halve cirkel, de dirigent in het midden. "
                           "Lees even de tekst en klik dan op \"Verder\"."),
            975);
    Image1 = picture({.name = "Image1", .place = {360, 1680, 7695, 5535}, .picture = ":/beeld/orkest.jpg",
                      .shows = QStringLiteral("Een symfonieorkest op het podium, in een halve cirkel rond de dirigent")});
    // The audience in front of the lower edge of the photograph.
    Image3 = picture({.name = "Image3", .place = {120, 6240, 7935, 1335}, .picture = ":/beeld/publiek.gif",
                      .shows = QStringLiteral("Het publiek in de zaal, van achteren gezien")});
    Text1 = textArea({.name = "Text1", .text = textResource(QStringLiteral(":/lesson/texts/orkest2_Text1.txt")),
                      .place = {8280, 1680, 3375, 4455}, .back = LightYellow, .fore = Red, .font = Arial(12),
                      .border = true, .scrollBars = ScrollBars::None, .locked = true, .tabStop = false, .tabIndex = 4});
    Accessibility::nameAfter(Text1, Label2);
    Image9 = picture({.name = "Image9", .place = {8280, 6120, 3375, 1935}, .picture = ":/beeld/plan_klein.gif",
                      .shows = QStringLiteral("De opstelling van het orkest, met nummers")});
    cmdEinde = verderButton(0);
    cmdLijst = woordenLijstButton(3);
}
