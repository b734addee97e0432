#include "app/frmEinde.h"

#include "app/ProgramNames.h"
#include "core/DataPaths.h"
#include "kit/Accessibility.h"
#include "kit/Program.h"

frmEinde::frmEinde()
    : Screen(this, Look::GreenScreen, GreenCaption)
{
    imgKat = picture({.name = "imgKat", .place = {2640, 0, 6375, 6015},
                      .shows = QStringLiteral("Een kat die naar je zwaait")});
    Label* Label2 = label({.name = "Label2", .caption = "Bedankt,  ", .place = {3960, 6240, 1455, 375},
                           .back = LightGreen, .fore = Red, .font = Arial(15.75)});
    txtNaam2 = textBox({.name = "txtNaam2", .place = {5520, 6120, 3375, 465}, .back = LightGreen, .fore = Purple,
                        .font = Arial(18), .border = false, .locked = true, .tabStop = false});
    Accessibility::nameAfter(txtNaam2, Label2);
    label({.name = "Label1",
           .caption = "Vond je het de moeite waard ?                  Fijn zo !                "
                      "Bedankt voor je moeite en ...          tot een volgende keer !",
           .place = {3960, 6600, 4815, 1455}, .back = LightGreen, .fore = Red, .font = Arial(15.75)});
    timer("Timer1", 3500, [] { Program::end(); });
}

void frmEinde::loadStep()
{
    imgKat->loadFile(DataPaths::join(DataPaths::join(DataPaths::programFolder(), QStringLiteral("\\Beeld")),
                                     QStringLiteral("\\kat1.gif")));
}
