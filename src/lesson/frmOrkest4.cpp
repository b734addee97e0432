#include "lesson/frmOrkest4.h"

#include "app/Hub.h"
#include "app/ProgramNames.h"
#include "core/DataPaths.h"
#include "kit/Accessibility.h"
#include "sound/MediaPlayer.h"

frmOrkest4::frmOrkest4()
    : Screen(this, Look::GreenScreen, GreenCaption)
{
    // Front to back; the button lies in front of every picture and label.
    txtGeluid = textBox({.name = "txtGeluid", .place = {11160, 2400, 375, 405}, .back = WindowBack, .fore = WindowText,
                         .font = ToolkitDefault(8.25), .tabStop = false, .tabIndex = 5, .visible = false});
    Accessibility::conceal(txtGeluid);
    cmdEinde = button({.name = "cmdEinde", .caption = "&Sluiten", .place = {5400, 7440, 1455, 615},
                       .font = ArialRegular(15.75), .tabStop = false, .tabIndex = 0},
                      [this] { cmdEinde_Click(); });
    Label* lblOrkest = label({.name = "lblOrkest",
                              .caption = "Klik eens op de dirigent. Het orkest speelt dan de ouverture van de opera "
                                         "'De bruiloft van Figaro' van Wolfgang Amadeus Mozart.",
                              .place = {360, 7320, 4215, 735}, .back = LightGreen, .fore = Blue, .font = Arial(9.75)});
    Picture* picSaxofoon = picture({.name = "picSaxofoon", .place = {3720, 3360, 1095, 1335}, .picture = ":/beeld/saxofoon.wmf"});
    Label* Label3 = label({.name = "Label3",
                           .caption = "Het instrument waarop je klikt, speelt telkens een stukje uit het slot van de "
                                      "'Academische Feestouverture' van Johannes Brahms.",
                           .place = {360, 1200, 2295, 1575}, .back = LightGreen, .fore = Blue, .font = Arial(9.75)});
    Picture* picdirigent = picture({.name = "picdirigent", .place = {5640, 5640, 1095, 1575}, .picture = ":/beeld/dirigent.wmf",
                                    .shows = QStringLiteral("de dirigent")});
    Picture* pictrombone = picture({.name = "pictrombone", .place = {7680, 1800, 1215, 1455}, .picture = ":/beeld/trombone.wmf"});
    Picture* pictrompet = picture({.name = "pictrompet", .place = {5640, 1680, 1575, 735}, .picture = ":/beeld/trompet.wmf"});
    Picture* picTuba = picture({.name = "picTuba", .place = {9240, 2400, 975, 1575}, .picture = ":/beeld/tuba.wmf"});
    Picture* pichobo = picture({.name = "pichobo", .place = {8640, 2760, 135, 1575}, .picture = ":/beeld/hobo.gif"});
    Picture* picfagot = picture({.name = "picfagot", .place = {7560, 3120, 135, 1575}, .picture = ":/beeld/fagot.gif"});
    Picture* picfluit = picture({.name = "picfluit", .place = {6360, 2880, 255, 1095}, .picture = ":/beeld/fluit.gif"});
    Picture* picklarinet = picture({.name = "picklarinet", .place = {5400, 2040, 135, 1335}, .picture = ":/beeld/klarinet.gif"});
    Picture* picpiccolo = picture({.name = "picpiccolo", .place = {4800, 3720, 855, 135}, .picture = ":/beeld/piccolo.wmf"});
    Picture* piccontra = picture({.name = "piccontra", .place = {10080, 3840, 1215, 2655}, .picture = ":/beeld/contrabas.wmf"});
    Picture* piccello = picture({.name = "piccello", .place = {8520, 5400, 855, 1815}, .picture = ":/beeld/cello.wmf"});
    Picture* picaltviool = picture({.name = "picaltviool", .place = {5760, 4200, 615, 1575}, .picture = ":/beeld/altviool.wmf"});
    Picture* pic2viool = picture({.name = "pic2viool", .place = {2880, 4440, 495, 1335}, .picture = ":/beeld/viool2.wmf"});
    Picture* pic1viool = picture({.name = "pic1viool", .place = {1920, 5520, 1215, 1335}, .picture = ":/beeld/viool1.wmf"});
    Picture* pichoorn = picture({.name = "pichoorn", .place = {2760, 2760, 1095, 1335}, .picture = ":/beeld/hoorn.wmf"});
    Picture* picslag = picture({.name = "picslag", .place = {3720, 1320, 1335, 1215}, .picture = ":/beeld/pauk.wmf"});
    Picture* picharp = picture({.name = "picharp", .place = {240, 3840, 1335, 1935}, .picture = ":/beeld/harp.wmf"});
    lblInstrument = label({.name = "lblInstrument", .caption = "enkele instrumenten", .place = {8760, 1200, 2775, 975},
                           .back = LightYellow, .fore = Red, .font = Arial(18), .alignment = Qt::AlignHCenter,
                           .border = true});
    Label* Label2 = label({.name = "Label2", .caption = "KLIK OP EEN AFBEELDING EN LUISTER EVEN NAAR :",
                           .place = {360, 600, 9615, 495}, .back = LightGreen, .fore = DarkGreen, .font = Arial(18)});
    Picture* Image9 = picture({.name = "Image9", .place = {240, 1200, 11415, 6135}, .picture = ":/beeld/plan.gif",
                               .shows = QStringLiteral("De opstelling van het orkest")});
    Label* lblReken = label({.name = "lblReken", .caption = TitleCaption, .place = {360, 0, 11175, 735},
                             .back = LightGreen, .fore = Blue, .font = Arial(27.75)});

    // Where two of them overlap, the one in front takes the click.
    arrangeFrontToBack({lblOrkest, picSaxofoon, Label3, picdirigent, pictrombone, pictrompet, picTuba, pichobo,
                        picfagot, picfluit, picklarinet, picpiccolo, piccontra, piccello, picaltviool, pic2viool,
                        pic1viool, pichoorn, picslag, picharp, lblInstrument, Label2, Image9, lblReken});

    for (const Instrument& row : Instrumenten) {
        auto* picture = findChild<Picture*>(QLatin1String(row.picture));
        Q_ASSERT(picture);
        connect(picture, &Picture::clicked, this, [this, &row] { instrument_Click(row); });
        // Assistive technology can play every picture too. It reads an instrument by the name
        // that the label gives it; the conductor's picture by what it shows, with what it plays.
        Accessibility::offerPress(picture);
        if (picture->accessibleName().isEmpty())
            picture->setAccessibleName(QLatin1String(row.caption));
        else
            picture->setAccessibleDescription(QLatin1String(row.caption));
    }

    std::vector<Picture*> instruments;
    for (const Instrument& row : Instrumenten) {
        if (&row != &Dirigent)
            instruments.push_back(findChild<Picture*>(QLatin1String(row.picture)));
    }
    marks_ = std::make_unique<PartMarks>(instruments);
}

namespace {

QString sampleOf(const Instrument& row)
{
    return DataPaths::join(DataPaths::currentDirectory(), QLatin1String(row.sample));
}

} // namespace

// A click on the conductor plays the whole orchestra, whose instruments the SoundFont would
// otherwise read at the click, before the first note. They are read while the screen is open,
// once the screen that opened it has stopped the background music in the same click (the
// music lets go of its own instruments then), so that the two pieces' instruments are never in
// memory together.
void frmOrkest4::loadStep()
{
    QMetaObject::invokeMethod(this, [this] {
        if (!dirigent_)
            dirigent_ = std::make_unique<sound::KeptInstruments>(sampleOf(Dirigent));
    }, Qt::QueuedConnection);
}

void frmOrkest4::releaseResources()
{
    marks_->stop();
    dirigent_.reset();
}

void frmOrkest4::instrument_Click(const Instrument& row)
{
    txtGeluid->setText(QLatin1String(row.code));
    lblInstrument->setText(QLatin1String(row.caption));
    SpeelGeluid();
}

// Plays the sample of the code in txtGeluid from its beginning, cutting off the one that sounds.
void frmOrkest4::SpeelGeluid()
{
    MediaPlayer& player = samplePlayer();
    player.Stop();
    player.setPlayCount(1);
    const Instrument* chosen = nullptr;
    for (const Instrument& row : Instrumenten) {
        if (txtGeluid->text() == QLatin1String(row.code))
            chosen = &row;
    }
    if (chosen)
        player.setFileName(sampleOf(*chosen));
    if (chosen && chosen->plays != 1)
        player.setPlayCount(chosen->plays);
    player.Play();
    marks_->follow(player);
}

void frmOrkest4::cmdEinde_Click()
{
    showStartScreenAgain();
    // The sample stops before the background music comes back.
    samplePlayer().Stop();
    marks_->stop();
    samplePlayer().setPlayCount(2);
    switchBackgroundTrack();
    closeScreen();
}
