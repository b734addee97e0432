#include "app/frmIntro.h"

#include "app/frmInleiding.h"
#include "app/frmStart.h"
#include "app/ProgramNames.h"

#include <QIcon>

frmIntro::frmIntro()
    : Screen(this, Look::Splash, GreenCaption)
{
    setWindowIcon(QIcon(QStringLiteral(":/beeld/icoon_intro.ico")));
    FrameIntro = frame({.name = "FrameIntro", .place = {240, 240, 7200, 5730}, .back = LightGrey});
    QWidget* in = FrameIntro;

    imgVeldano = picture({.name = "imgVeldano", .place = {120, 240, 3375, 2175}, .picture = ":/beeld/veldano.gif", .inside = in,
                          .shows = QStringLiteral("Het logo van VELDANO: een gele sleutel boven de naam VELDANO")});
    label({.name = "Label3", .caption = "Mira", .place = {3600, 240, 1260, 765},
           .back = LightGrey, .fore = Red, .font = Arial(32.25), .alignment = Qt::AlignHCenter, .sizesToCaption = true, .inside = in});
    label({.name = "Label2", .caption = "lude", .place = {5040, 240, 2040, 765},
           .back = LightGrey, .fore = Red, .font = Arial(32.25), .alignment = Qt::AlignHCenter, .sizesToCaption = true, .inside = in});
    label({.name = "Label4", .caption = "deel 4", .place = {4320, 840, 1590, 660},
           .back = LightGrey, .fore = Green, .font = Arial(27.75), .alignment = Qt::AlignHCenter, .sizesToCaption = true, .inside = in});
    label({.name = "Label5", .caption = "Rozuvururi", .place = {3720, 1440, 3180, 660},
           .back = LightGrey, .fore = Green, .font = Arial(27.75), .alignment = Qt::AlignHCenter, .sizesToCaption = true, .inside = in});
    label({.name = "lblVersion", .caption = "Versie 2.0", .place = {4560, 2160, 1125, 285},
           .back = LightGrey, .fore = Blue, .font = Arial(12), .alignment = Qt::AlignHCenter, .sizesToCaption = true, .inside = in});
    label({.name = "lblIntro1", .caption = " HET VOLGENDE SCHERM BEVAT INFORMATIE :", .place = {600, 2880, 6375, 255},
           .back = LightGrey, .fore = Blue, .font = Arial(9.75), .inside = in});
    label({.name = "lblIntro3", .caption = " KLIK OP DE KNOP \"INFO VELDANO\" VOOR UITLEG.", .place = {600, 3720, 6375, 255},
           .back = LightGrey, .fore = Blue, .font = Arial(9.75), .inside = in});
    label({.name = "lblIntro4", .caption = " WIL JE WETEN HOE HET PROGRAMMA WERKT ?", .place = {600, 4200, 5055, 255},
           .back = LightGrey, .fore = Blue, .font = Arial(9.75), .inside = in});
    label({.name = "lblIntro5", .caption = " DAN KLIK JE OP DE KNOP \"INFO MIRALUDE\". ", .place = {600, 4440, 5415, 255},
           .back = LightGrey, .fore = Blue, .font = Arial(9.75), .inside = in});
    // The thanks go to the free software that this program is made with.
    label({.name = "lblDank",
           .caption = "Met dank aan : Qt - FluidSynth - FluidR3 - mpg123 - libsndfile - libsamplerate - SDL - Debian"
                      " - All Internet Community - diverse cdroms ",
           .place = {600, 4800, 5415, 735}, .back = LightGrey, .fore = Red, .font = Arial(9.75), .inside = in});

    timer("Timer1", 3000, [this] { Timer1_Timer(); });
}

void frmIntro::Timer1_Timer()
{
    inleiding_ = new frmInleiding;
    inleiding_->showScreen();
    (new frmStart)->loadWithoutShowing();
    closeScreen();
}
