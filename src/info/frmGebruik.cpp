#include "info/frmGebruik.h"

#include "app/Hub.h"
#include "kit/Accessibility.h"
#include "kit/Texts.h"

frmGebruik::frmGebruik()
    : Screen(this, Look::GreyScreen, QStringLiteral("VELDANO - Uw partner in educatieve software"))
{
    imgVeldano = picture({.name = "imgVeldano", .place = {360, 240, 3240, 2220}, .picture = ":/beeld/veldano.gif",
                          .shows = QStringLiteral("Het logo van VELDANO: een gele sleutel boven de naam VELDANO")});
    label({.name = "lblEmail", .caption = "E-mail : ", .place = {3840, 240, 1095, 375},
           .back = LightGrey, .fore = Blue, .font = Arial(12)});
    label({.name = "Label6", .caption = "veldano@example.org", .place = {5760, 240, 3255, 375},
           .back = LightGrey, .fore = Blue, .font = Arial(12)});
    label({.name = "lblWebsite", .caption = "Website : ", .place = {3840, 1680, 1455, 375},
           .back = LightGrey, .fore = Blue, .font = Arial(12)});
    label({.name = "Label5", .caption = "www.example.org/veldano", .place = {5760, 1680, 3735, 375},
           .back = LightGrey, .fore = Blue, .font = Arial(12)});
    Label* lblGebruik = label({.name = "lblGebruik", .caption = "GEBRUIKSOVEREENKOMST",
                               .place = {360, 2760, 4455, 495}, .back = LightGrey, .fore = Red, .font = ArialUnderlined(14.25)});
    Text2 = textArea({.name = "Text2", .text = textResource(QStringLiteral(":/info/texts/overeenkomst.txt")),
                      .place = {360, 3360, 11535, 3735}, .back = LightYellow, .font = ToolkitDefault(8.25),
                      .scrollBars = ScrollBars::Vertical, .locked = true, .tabStop = false, .tabIndex = 6,
                      .standardForeground = true});
    Accessibility::nameAfter(Text2, lblGebruik);
    cmdSluit = button({.name = "cmdSluit", .caption = "Ik heb de overeenkomst gelezen en ga &akkoord",
                       .place = {4680, 7440, 3375, 615}, .font = Arial(9.75), .tabStop = false, .tabIndex = 0},
                      [this] { cmdSluit_Click(); });
}

void frmGebruik::cmdSluit_Click()
{
    showStartScreenAgain();
    closeScreen();
}
