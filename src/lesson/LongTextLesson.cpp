/*
 * Builds the shared layout from top to bottom out of the row that a derived screen passes in,
 * taking the title, heading and buttons from LessonScreen.
 */
#include "lesson/LongTextLesson.h"

#include "kit/Accessibility.h"
#include "kit/Texts.h"

LongTextLesson::LongTextLesson(ScreenClass self, const Layout& layout)
    : LessonScreen(self)
{
    titleLine();
    Label* Label2 = heading(layout.heading);
    Text1 = textArea({.name = "Text1", .text = textResource(layout.text), .place = {360, 1200, 11175, 6135},
                      .back = LightYellow, .fore = Red, .font = Arial(14.25), .border = true,
                      .scrollBars = ScrollBars::Vertical, .locked = true, .tabStop = false, .tabIndex = 4});
    // Read by a screen reader under its heading.
    Accessibility::nameAfter(Text1, Label2);
    // The strip's right edge, 6840 + 4695 = 11535, is also that of the text area, 360 + 11175.
    Image1 = picture({.name = "Image1", .place = {6840, 7440, 4695, 615}, .picture = layout.silhouette,
                      .shows = QStringLiteral("Silhouetten van een orkest, met de dirigent in het midden")});
    // The two buttons are made in their tab order.
    if (layout.lijstTabIndex < layout.verderTabIndex)
        cmdLijst = woordenLijstButton(layout.lijstTabIndex);
    // The word list button is made before or after this one, by its index. The two indices must
    // differ: equal ones would make no cmdLijst.
    cmdEinde = verderButton(layout.verderTabIndex);
    if (layout.lijstTabIndex > layout.verderTabIndex)
        cmdLijst = woordenLijstButton(layout.lijstTabIndex);
}
