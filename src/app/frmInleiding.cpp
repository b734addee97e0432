#include "app/frmInleiding.h"

#include "app/frmStart.h"
#include "app/ProgramNames.h"
#include "kit/Accessibility.h"
#include "kit/Texts.h"

frmInleiding::frmInleiding()
    : Screen(this, Look::GreenScreen, GreenCaption)
{
    label({.name = "lblReken", .caption = TitleCaption, .place = {360, 0, 10215, 735},
           .back = LightGreen, .fore = Blue, .font = Arial(27.75)});
    Label* Label2 = label({.name = "Label2", .caption = "EEN KORTE INLEIDING.", .place = {360, 720, 9615, 495},
                           .back = LightGreen, .fore = Red, .font = Arial(18)});
    Text1 = textArea({.name = "Text1", .text = textResource(QStringLiteral(":/app/texts/inleiding.txt")),
                      .place = {360, 1320, 11175, 6135}, .back = LightGreen, .fore = Blue, .font = Arial(14.25),
                      .border = false, .scrollBars = ScrollBars::None, .locked = true, .tabStop = false});
    Accessibility::nameAfter(Text1, Label2);
    // Lines are broken by the text itself, never by the box.
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    cmdEinde = button({.name = "cmdEinde", .caption = "&Verder", .place = {5400, 7440, 1455, 615},
                       .font = ArialRegular(15.75), .tabStop = false, .tabIndex = 0},
                      [this] { cmdEinde_Click(); });
}

void frmInleiding::cmdEinde_Click()
{
    frmStart* start = frmStart::find();
    start->showScreen();
    start->focusNameBox();
    closeScreen();
}
