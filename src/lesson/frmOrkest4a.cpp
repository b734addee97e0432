#include "lesson/frmOrkest4a.h"

#include "app/Hub.h"

frmOrkest4a::frmOrkest4a()
    : LessonScreen(this)
{
    titleLine();
    heading(QStringLiteral("DE INSTRUMENTEN VORMEN GROEPEN BINNEN HET ORKEST :"));
    // The colour key lies in front of the plan's right edge, so the plan never covers its start.
    Image9 = picture({.name = "Image9", .place = {240, 1200, 7335, 6015}, .picture = ":/beeld/plan_genummerd.gif",
                      .shows = QStringLiteral("De opstelling van het orkest in een halve cirkel, met de nummers van de groepen")});
    label({.name = "Label1", .caption = "2.  de snaarinstrumenten", .place = {7200, 1440, 4455, 495},
           .back = Red, .fore = Yellow, .font = Arial(18)});
    label({.name = "Label3", .caption = "3. de blaasinstrumenten", .place = {7200, 2160, 4455, 495},
           .back = Yellow, .fore = DarkGreen, .font = Arial(18)});
    label({.name = "Label6", .caption = "HOUT", .place = {8760, 2640, 1455, 375},
           .back = Yellow, .fore = DarkGreen, .font = Arial(18), .alignment = Qt::AlignHCenter});
    label({.name = "Label4", .caption = "4. de blaasinstrumenten", .place = {7200, 3000, 4455, 495},
           .back = BrightGreen, .fore = DarkRed, .font = Arial(18)});
    label({.name = "Label7", .caption = "KOPER", .place = {8760, 3480, 1455, 375},
           .back = BrightGreen, .fore = DarkRed, .font = Arial(18), .alignment = Qt::AlignHCenter});
    label({.name = "Label5", .caption = "5. de slaginstrumenten", .place = {7200, 4080, 4455, 495},
           .back = Magenta, .fore = DarkBlue, .font = Arial(18)});
    label({.name = "Label8", .caption = "6. overige instrumenten", .place = {7440, 4800, 4215, 495},
           .back = LightOrange, .fore = DarkGreen, .font = Arial(18)});
    label({.name = "Label9", .caption = "1. de dirigent als leider van de groepen", .place = {7680, 5520, 3975, 855},
           .back = Teal, .fore = BrownOrange, .font = Arial(18)});
    Image1 = picture({.name = "Image1", .place = {7680, 6480, 4005, 1545}, .picture = ":/beeld/handen.wmf",
                      .shows = QStringLiteral("Twee handen die piano spelen")});
    cmdEinde = verderButton(0);
}

void frmOrkest4a::cmdEinde_Click()
{
    openScreen(nextScreen());
    // Background music that plays stops, so that the instruments are heard alone.
    WisselMuziek();
    closeScreen();
}
