#include "wordlist/frmLijst.h"

#include "app/Hub.h"
#include "app/ProgramNames.h"
#include "core/Log.h"
#include "kit/Accessibility.h"
#include "kit/ListBox.h"
#include "kit/MessageBoxes.h"
#include "kit/SimpleComboBox.h"
#include "wordlist/frmHelp.h"
#include "wordlist/WordListFile.h"
#include "wordlist/WordListTrip.h"

#include <algorithm>
#include <utility>

namespace {

// Shortens each text longer than `maxLength` to that length, its last character "…". Returns
// how many were shortened and the position of the first (-1 when none was).
std::pair<int, int> shortenForDisplay(QStringList& texts, int maxLength)
{
    int shortened = 0;
    int first = -1;
    for (int i = 0; i < texts.size(); ++i) {
        QString& text = texts[i];
        if (text.size() <= maxLength)
            continue;
        qsizetype keep = maxLength - 1;
        if (text.at(keep - 1).isHighSurrogate())
            --keep;
        text = text.first(keep) + QChar(0x2026);
        if (shortened++ == 0)
            first = i;
    }
    return {shortened, first};
}

} // namespace

frmLijst::frmLijst()
    : Screen(this, Look::GreenScreen, GreenCaption)
{
    label({.name = "lblReken", .caption = TitleCaption, .place = {360, 0, 11175, 735},
           .back = LightGreen, .fore = Blue, .font = Arial(27.75)});
    label({.name = "lblBoom", .caption = "Klik in de lijst op het woord dat je zoekt.", .place = {360, 720, 10095, 615},
           .back = LightGreen, .fore = DarkRed, .font = Arial(26.25)});

    cboZoek = comboBox({.name = "cboZoek", .place = {360, 1440, 3855, 5790}, .back = LightYellow, .fore = Red,
                        .font = Arial(14.25), .tabIndex = 3, .holds = QStringLiteral("Woorden")});
    connect(cboZoek, &SimpleComboBox::clicked, this, [this] { cboZoek_Click(); });
    connect(cboZoek, &SimpleComboBox::changed, this, [this] { cboZoek_Change(); });

    Label* Label3 = label({.name = "Label3", .caption = "Tik enkele beginletters in als je het woord niet ziet.",
                           .place = {4320, 1440, 7095, 495}, .back = LightGreen, .fore = Red, .font = Arial(14.25)});
    Accessibility::nameAfter(cboZoek->editField(), Label3);
    lblZoek = label({.name = "lblZoek", .caption = "Wil je de betekenis ervan ?", .place = {4320, 1920, 4815, 495},
                     .back = LightGreen, .fore = Blue, .font = Arial(18), .visible = false});
    lblZoek2 = label({.name = "lblZoek2", .caption = "Klik dan even op ", .place = {4320, 2520, 3015, 495},
                      .back = LightGreen, .fore = Blue, .font = Arial(18), .visible = false});
    cmdZoek = button({.name = "cmdZoek", .caption = "&ZOEKEN", .place = {7440, 2400, 1575, 615},
                      .style = ButtonStyle::Graphical, .face = Yellow, .font = Arial(15.75), .tabIndex = 0,
                      .visible = false, .enabled = false},
                     [this] { cmdZoek_Click(); });
    txtZoek1 = textArea({.name = "txtZoek1", .place = {4320, 3120, 7335, 1935}, .back = LightYellow, .fore = Red,
                         .font = Arial(15.75), .border = true, .scrollBars = ScrollBars::None, .locked = true,
                         .tabStop = false, .tabIndex = 5, .visible = false});
    txtZoek1->setAccessibleName(QStringLiteral("Betekenis"));
    Image2 = picture({.name = "Image2", .place = {4680, 5160, 3255, 2055}, .picture = ":/beeld/boeken.gif",
                      .shows = QStringLiteral("Een stapel boeken")});
    Image1 = picture({.name = "Image1", .place = {8040, 5160, 3495, 2055}, .picture = ":/beeld/pop.gif",
                      .shows = QStringLiteral("Een houten ledenpop die op een zwart blok zit na te denken")});
    cmdMediaPlayer = button({.name = "cmdMediaPlayer", .caption = "&MUZIEK AAN/UIT", .place = {360, 7440, 1335, 615},
                             .style = ButtonStyle::Graphical, .face = LightBlue, .font = Arial(9.75), .tabIndex = 4},
                            [this] { cmdMediaPlayer_Click(); });
    cmdHelp = button({.name = "cmdHelp", .caption = "&HELP MIJ", .place = {1920, 7440, 1335, 615},
                      .style = ButtonStyle::Graphical, .face = LightBlue, .font = Arial(9.75), .tabIndex = 2},
                     [this] { cmdHelp_Click(); });
    cmdEinde = button({.name = "cmdEinde", .caption = "&Sluiten", .place = {5400, 7440, 1455, 615},
                       .font = ArialRegular(15.75), .tabStop = false, .tabIndex = 6},
                      [this] { cmdEinde_Click(); });

    lstKolom2 = listBox({.name = "lstKolom2", .place = {6960, 7800, 615, 300}, .back = LightGrey,
                         .font = Arial(9.75), .tabStop = false, .tabIndex = 1, .visible = false,
                         .holds = QStringLiteral("Betekenissen")});
}

void frmLijst::loadStep()
{
    WordList list = WordListFile::read(WordListFile::path());
    const auto [longTerms, firstTerm] = shortenForDisplay(list.terms, MaxShownTermLength);
    const auto [longMeanings, firstMeaning] = shortenForDisplay(list.meanings, MaxShownMeaningLength);
    if (longTerms + longMeanings > 0) {
        const int first = firstTerm < 0 ? firstMeaning : firstMeaning < 0 ? firstTerm : std::min(firstTerm, firstMeaning);
        qCWarning(lcWordList, "Word list: %d term(s) longer than %d and %d meaning(s) longer than %d characters "
                              "shortened for display, the first in entry %d",
                  longTerms, MaxShownTermLength, longMeanings, MaxShownMeaningLength, first + 1);
    }
    cboZoek->addItems(list.terms);
    lstKolom2->addItems(list.meanings);
}

void frmLijst::cboZoek_Click()
{
    lstKolom2->setListIndex(cboZoek->listIndex());
    txtZoek1->setText(lstKolom2->text());
    lblZoek->show();
    lblZoek2->show();
    cmdZoek->setEnabled(true);
    cmdZoek->show();
    if (txtZoek1->text().isEmpty()) {
        tell(this, QStringLiteral("Sorry vriendje !  Er is blijkbaar iets niet in orde ! Klik even op de knop "
                                  "'HELP MIJ' om te kijken wat het probleem kan zijn ! "),
             ApplicationTitle);
        cboZoek->setText(QString());
        // Not every window system gives the activation back to the screen when the box goes.
        activateWindow();
        cboZoek->setFocus(Qt::OtherFocusReason);
    }
}

void frmLijst::cboZoek_Change()
{
    txtZoek1->setText(QString());
    txtZoek1->hide();
    lblZoek->hide();
    lblZoek2->hide();
    cmdZoek->setEnabled(false);
    cmdZoek->hide();
}

void frmLijst::cmdZoek_Click()
{
    txtZoek1->show();
}

void frmLijst::cmdMediaPlayer_Click()
{
    WisselMuziek();
}

void frmLijst::cmdHelp_Click()
{
    auto* help = new frmHelp;
    setSharedFlag(SharedFlag::txtHelp, QStringLiteral("1"));
    openScreen(help);
    hideScreen();
}

void frmLijst::cmdEinde_Click()
{
    showLessonScreenOf(sharedFlag(SharedFlag::txtLijst));
    closeScreen();
}
