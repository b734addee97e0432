#include "app/frmStart.h"

#include "app/frmEinde.h"
#include "app/MusicAtStart.h"
#include "app/Hub.h"
#include "app/Muziek.h"
#include "app/ProgramNames.h"
#include "core/DataPaths.h"
#include "info/frmGebruik.h"
#include "info/frmInfo.h"
#include "kit/Accessibility.h"
#include "kit/MessageBoxes.h"
#include "lesson/frmOrkest1.h"

#include <QIcon>

frmStart::MediaPlayerFactory frmStart::makeMediaPlayer = [](const QString&, MediaPlayer::StoredState state) {
    return std::make_unique<MediaPlayer>(state);
};

frmStart::frmStart()
    : Screen(this, Look::GreenScreen, GreenCaption)
{
    setWindowIcon(QIcon(QStringLiteral(":/beeld/icoon_start.ico")));
    label({.name = "lblReken", .caption = TitleCaption, .place = {360, 0, 10215, 735},
           .back = LightGreen, .fore = Blue, .font = Arial(27.75)});
    imgKat = picture({.name = "imgKat", .place = {360, 840, 7335, 7215},
                      .shows = QStringLiteral("Een kat die naar je zwaait")});
    Label* lblNaam = label({.name = "lblNaam", .caption = "      Dag vriendje.      Vul even je naam in.",
                            .place = {8040, 1200, 3615, 855}, .back = LightGreen, .fore = Red, .font = Arial(18)});
    txtNaam = textBox({.name = "txtNaam", .place = {8280, 2280, 3135, 495}, .back = LightYellow, .fore = Purple,
                       .font = Arial(15.75), .maxLength = 15, .alignment = Qt::AlignHCenter, .tabStop = true, .tabIndex = 0});
    Accessibility::nameAfter(txtNaam, lblNaam);
    label({.name = "Label2", .caption = "Als je dat liever hebt :", .place = {7920, 3120, 3855, 495},
           .back = LightGreen, .fore = Red, .font = Arial(18), .alignment = Qt::AlignHCenter});
    label({.name = "Label1", .caption = "achtergrondmuziek", .place = {8040, 3600, 3495, 495},
           .back = LightGreen, .fore = Red, .font = Arial(18), .alignment = Qt::AlignHCenter});
    cmdAan = button({.name = "cmdAan", .caption = "&AAN", .place = {8880, 4200, 735, 495}, .style = ButtonStyle::Graphical,
                     .face = LightBlue, .font = Arial(9.75), .tabStop = false, .visible = false, .enabled = false},
                    [this] { cmdAan_Click(); });
    cmdUit = button({.name = "cmdUit", .caption = "&UIT", .place = {9720, 4200, 735, 495}, .style = ButtonStyle::Graphical,
                     .face = LightBlue, .font = Arial(9.75), .tabStop = false},
                    [this] { cmdUit_Click(); });
    label({.name = "Label3", .caption = "Klik dan nu even op :", .place = {7920, 5040, 3855, 495},
           .back = LightGreen, .fore = Red, .font = Arial(18), .alignment = Qt::AlignHCenter});
    cmdMenu1 = button({.name = "cmdMenu1", .caption = "&Het orkest", .place = {8280, 5640, 3135, 735},
                       .style = ButtonStyle::Graphical, .face = Yellow, .font = Arial(20.25), .tabStop = false},
                      [this] { cmdMenu1_Click(); });
    label({.name = "Label4", .caption = "(uitleg over het orkest en zijn onderdelen)", .place = {7920, 6480, 3855, 975},
           .back = LightGreen, .fore = Blue, .font = Arial(18)});
    cmdVeldano = button({.name = "cmdVeldano", .caption = " INFO &VELDANO", .place = {7920, 7440, 1095, 615},
                         .style = ButtonStyle::Graphical, .face = LightBlue, .font = Arial(9.75), .tabStop = false},
                        [this] { cmdVeldano_Click(); });
    cmdEinde = button({.name = "cmdEinde", .caption = "&Stoppen", .place = {9120, 7440, 1335, 615},
                       .font = ArialRegular(15.75), .tabStop = false},
                      [this] { cmdEinde_Click(); });
    cmdInfo = button({.name = "cmdInfo", .caption = " INFO &MIRALUDE", .place = {10560, 7440, 1215, 615},
                      .style = ButtonStyle::Graphical, .face = LightBlue, .font = Arial(9.75), .tabStop = false},
                     [this] { cmdInfo_Click(); });

    txtMuziek = hiddenTextBox("txtMuziek");
    txtLijst = hiddenTextBox("txtLijst");
    txtHelp = hiddenTextBox("txtHelp");
    txtInfo = hiddenTextBox("txtInfo");

    // The background music plays on until it is stopped, as the information text tells the child.
    MediaPlayer1 = makeMediaPlayer(QStringLiteral("MediaPlayer1"), {.playCount = 0, .volume = -200});
    MediaPlayer2 = makeMediaPlayer(QStringLiteral("MediaPlayer2"), {.playCount = 1, .volume = 0});
}

frmStart::~frmStart() = default;

frmStart* frmStart::find()
{
    return Screen::find<frmStart>();
}

void frmStart::focusNameBox()
{
    txtNaam->setFocus(Qt::OtherFocusReason);
}

void frmStart::hideCmdAan()
{
    cmdAan->setVisible(false);
}

void frmStart::loadStep()
{
    const bool musicOn = MusicAtStart::chosen() == MusicAtStart::Choice::On;
    txtMuziek->setText(musicOn ? QStringLiteral("1") : QStringLiteral("2"));
    imgKat->loadFile(DataPaths::join(DataPaths::join(DataPaths::programFolder(), QStringLiteral("\\Beeld")),
                                     QStringLiteral("\\kat1.gif")));
    Muziek::StartMuziek();
    if (!musicOn) {
        // The school chose to start without music: the switch offers "AAN", as after a press on "UIT".
        cmdUit->setVisible(false);
        cmdUit->setEnabled(false);
        cmdAan->setVisible(true);
        cmdAan->setEnabled(true);
    }
}

void frmStart::cmdEinde_Click()
{
    if (!askYesNo(this, QStringLiteral("Ben je zeker dat je wil stoppen ?"), QStringLiteral("Spijtig - berichtje"))) {
        showScreen();
        return;
    }
    auto* einde = new frmEinde;
    einde->showScreen();
    einde->txtNaam2->setText(txtNaam->text());
    if (txtNaam->text().isEmpty())
        einde->txtNaam2->setText(QStringLiteral("vriendje"));
    closeScreen();
}

void frmStart::closeRequested()
{
    cmdEinde_Click();
}

void frmStart::releaseResources()
{
    // The players go with the start screen, and their sound with them.
    MediaPlayer1.reset();
    MediaPlayer2.reset();
}

void frmStart::cmdMenu1_Click()
{
    openScreen(new frmOrkest1);
    Muziek::switchBackgroundTrack();
    // Hidden for the whole lesson; the orchestra screen's "&Sluiten" shows it again.
    hideScreen();
}

void frmStart::cmdAan_Click()
{
    txtMuziek->setText(QStringLiteral("1"));
    cmdUit->setVisible(true);
    cmdUit->setEnabled(true);
    cmdAan->setVisible(false);
    cmdAan->setEnabled(false);
    Muziek::WisselMuziek();
}

void frmStart::cmdUit_Click()
{
    txtMuziek->setText(QStringLiteral("2"));
    cmdUit->setVisible(false);
    cmdUit->setEnabled(false);
    cmdAan->setVisible(true);
    cmdAan->setEnabled(true);
    Muziek::WisselMuziek();
}

void frmStart::cmdInfo_Click()
{
    openScreen(new frmInfo);
    txtInfo->setText(QStringLiteral("1"));
    hideScreen();
}

void frmStart::cmdVeldano_Click()
{
    openScreen(new frmGebruik);
    hideScreen();
}
