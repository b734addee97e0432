/*
 * Drives the real word list screen with simulated mouse and key events and checks what its
 * widgets, the other screens and the recorded player commands show afterwards. Around each test,
 * init() builds a fresh data folder with a word list file and shows the start screen, and
 * cleanup() closes all screens again. A test calls openFrom() to reach the word list through a
 * lesson screen's button, acts through chooseByClick() and key events, and then asks isWaiting(),
 * isTermChosen() or isMeaningShown() which state the screen is in. The file is read when the word
 * list opens, so a test that needs other contents replaces the file before openFrom().
 */
#include "TestSupport.h"

#include "app/Hub.h"
#include "app/frmStart.h"
#include "kit/ListBox.h"
#include "kit/SimpleComboBox.h"
#include "lesson/Instrumenten.h"
#include "lesson/LessonRoad.h"
#include "wordlist/WordListTrip.h"
#include "wordlist/frmHelp.h"
#include "wordlist/frmLijst.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include <sys/stat.h>

// The word list screen as a child uses it: choosing terms with the mouse and the keys, typing
// first letters, the warning for a term without meaning, the trips to help and back to the
// lesson screen, the music button, the access keys and the Tab order.

namespace {

// The terms of the fixture's word list, in file order (not alphabetical); each one's meaning
// is "Uitleg bij <term>: één woord.", except GONG's, which is empty.
const QStringList fixtureTerms = {
    "ORKEST", "VIOOL", "ALTVIOOL", "CELLO", "CONTRABAS", "HARP", "FLUIT", "PICCOLO", "HOBO", "KLARINET",
    "FAGOT", "HOORN", "TROMPET", "TROMBONE", "TUBA", "PAUKEN", "TRIANGEL", "BEKKENS", "XYLOFOON", "CELESTA",
    "GONG", "DIRIGENT", "PARTITUUR", "SYMFONIE", "CONCERT", "SOLIST", "STRIJKERS", "HOUTBLAZERS",
    "KOPERBLAZERS", "SLAGWERK", "MELODIE", "RITME", "MAAT", "TEMPO", "AKKOORD", "TOONLADDER", "OCTAAF",
    "NOOT", "RUST", "SOLO", "DUET", "TRIO", "KWARTET", "KAMERMUZIEK", "OPERA", "BALLET", "OUVERTURE",
    "FANFARE", "HARMONIE", "BIGBAND", "STRIJKSTOK", "MONDSTUK", "RIET", "KLANKKAST", "SNAAR", "PIZZICATO",
    "CRESCENDO", "FORTE", "PIANO", "ALLEGRO", "ADAGIO"};

// The expected meaning is computed from the term, so the file writer and the checks cannot drift
// apart. GONG gets an empty one, and choosing it therefore brings up the warning box.
QString meaningOf(const QString& term)
{
    // The accented letters make a wrong decoding of the file show up as a mismatch in the
    // comparisons.
    return term == "GONG" ? QString() : "Uitleg bij " + term + QString::fromUtf8(": één woord.");
}

// The file as it lies on disk: Windows-1252, CR LF.
QByteArray wordListFile(const QStringList& terms)
{
    // One entry per line, term and meaning parted by '|': HARP becomes "HARP|Uitleg bij HARP: één
    // woord." and CR LF. toLatin1() is enough for Windows-1252 here, as é has the same byte in
    // both.
    QByteArray bytes;
    for (const QString& term : terms)
        bytes += term.toLatin1() + '|' + meaningOf(term).toLatin1() + "\r\n";
    return bytes;
}

// The word list that ships with the program, as it lies in data/Data.
QByteArray shippedWordList()
{
    QFile file(QStringLiteral(ROZ_SOURCE_DIR "/data/Data/Lijst.txt"));
    // A file that cannot be opened gives an empty list rather than a failure here; the tests that
    // use it then fail on their own checks, for a term not found or a list count of 0.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compared character for character with the box's text: the two spaces after the first "!" and the
// space at the very end belong to it, and count towards the 127 characters.
const QString sorry = "Sorry vriendje !  Er is blijkbaar iets niet in orde ! Klik even op de knop 'HELP MIJ' "
                      "om te kijken wat het probleem kan zijn ! ";

} // namespace

// The screen pointers are plain observers: closeAllScreens() ends the screens, and the word list
// is already gone after "&Sluiten". A test that opens it again must therefore fetch lijst_ anew
// with Screen::find() before it uses the helpers, which read through lijst_ without checking it.
class tst_WordListScreen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opensFromTheLessonScreenInTheStateWaiting();
    void termsAndMeaningsComeFromTheFileInFileOrder();
    void clickOnATermOffersZoekenWhichShowsItsMeaning();
    void altZShowsTheMeaningAtOnceWithThePressedLookAfter();
    void shownMeaningFollowsEachNewChoice();
    void keysChooseLikeAClick_data();
    void keysChooseLikeAClick();
    void typingScrollsTheFirstMatchToTheTopWithoutChoosing_data();
    void typingScrollsTheFirstMatchToTheTopWithoutChoosing();
    void typingScrollsOnlyAsFarAsTheListScrolls();
    void typingAfterAChoiceGoesBackToWaiting_data();
    void typingAfterAChoiceGoesBackToWaiting();
    void escapeEmptiesTheEditField();
    void termWithoutMeaningGivesTheWarning_data();
    void termWithoutMeaningGivesTheWarning();
    void blankTermWithoutMeaningAlsoEndsWaiting();
    void helpAndBackKeepTheWordListAsItWasLeft_data();
    void helpAndBackKeepTheWordListAsItWasLeft();
    void helpScreenShowsTheHelpText();
    void textTypedIntoHelpIsGoneAtTheNextOpening();
    void sluitenShowsAgainTheLessonScreenThatOpenedIt_data();
    void sluitenShowsAgainTheLessonScreenThatOpenedIt();
    void fileIsReadAnewAtEachOpening();
    void missingOrUnreadableFileOpensAnEmptyWordList_data();
    void missingOrUnreadableFileOpensAnEmptyWordList();
    void veryLongTermAndMeaningAreShownShortened();
    void musicButtonWithTheFlagOnStopsAndStarts();
    void musicButtonWithTheFlagOffLeavesTheMusicOff();
    void accessKeys_data();
    void accessKeys();
    void zoekenHasNoAccessKeyWhileHidden();
    void tabCyclesThroughTheControlsInTheirOrder();
    void instrumentsOfTheOrchestraAreFoundByTheirCaptions_data();
    void instrumentsOfTheOrchestraAreFoundByTheirCaptions();
    void everyShippedMeaningShowsWhole_data();
    void everyShippedMeaningShowsWhole();

private:
    // Opens the word list from a lesson screen with that name and code, by its button.
    frmLijst* openFrom(const QString& lessonName = "frmOrkest1");
    void chooseByClick(int position);
    // The three state checks exclude one another: waiting needs the search button hidden, the
    // other two need it visible and differ in whether the meaning box is visible.
    bool isWaiting() const;
    bool isTermChosen(int position) const;
    bool isMeaningShown(int position) const;
    // Is null while no window of the program is active, which is why openFrom() waits for the word
    // list to become active before a test looks at the focus.
    QWidget* focus() const { return QApplication::focusWidget(); }
    QWidget* editField() const { return lijst_->cboZoek->editField(); }

    PlayerLog log_;
    // Owned here so that it outlives the screens of a test; cleanup() drops it after they are
    // closed.
    std::unique_ptr<DataFolder> data_;
    frmStart* start_ = nullptr;
    Screen* lesson_ = nullptr;
    frmLijst* lijst_ = nullptr;
};

// Qt Test runs this before every test function and every data row, so no row sees the files,
// screens or player commands of the one before.
void tst_WordListScreen::init()
{
    // The log is emptied and the recording set up before the start screen is made, so that its
    // players are recorded from their first command on.
    log_ = {};
    recordPlayersInto(log_);
    data_ = std::make_unique<DataFolder>();
    data_->addFile("Data/Lijst.txt", wordListFile(fixtureTerms));
    start_ = showStartScreen();
    // Key events and focus checks depend on an active window, so a start screen that does not
    // become active fails the test here, before its body runs.
    QVERIFY(QTest::qWaitForWindowActive(start_));
}

// Runs after a failed test too, so it cannot count on a word list or a lesson screen being open.
void tst_WordListScreen::cleanup()
{
    // Screens first, folder after: no screen is left open over a data folder that has been
    // removed.
    closeAllScreens();
    data_.reset();
    lesson_ = nullptr;
    lijst_ = nullptr;
}

// Goes the way a child goes: the lesson screen is opened, the start screen hidden and the lesson's
// own button clicked. Returns null when the lesson screen cannot be made, the word list is not
// found, or it does not become active in time; callers wrap the call in QVERIFY to stop there.
frmLijst* tst_WordListScreen::openFrom(const QString& lessonName)
{
    lesson_ = newLessonScreen(lessonName);
    if (!lesson_)
        return nullptr;
    openScreen(lesson_);
    start_->hideScreen();
    click(control<Button>(lesson_, "cmdLijst"));
    // The cast is unchecked and relies on the screen of that name being a frmLijst; a null result
    // stays null.
    lijst_ = static_cast<frmLijst*>(Screen::find("frmLijst"));
    if (lijst_ && !QTest::qWaitForWindowActive(lijst_))
        return nullptr;
    return lijst_;
}

// Takes a position in file order, counted from 0, and needs the word list to be open.
void tst_WordListScreen::chooseByClick(int position)
{
    ListBox* list = lijst_->cboZoek->list();
    const QModelIndex item = list->model()->index(position, 0);
    // visualRect() is measured against the visible part of the list, so a row out of sight would
    // be clicked outside the viewport. Scrolling first puts, say, row 40 where the mouse can hit
    // it.
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(item).center());
}

// Says nothing about the edit text or the list's scroll position: typed letters that choose
// nothing still count as waiting, so tests compare those separately. The meaning box must be empty
// as well as hidden, so no old meaning lingers behind it.
bool tst_WordListScreen::isWaiting() const
{
    return !lijst_->lblZoek->isVisible() && !lijst_->lblZoek2->isVisible() && !lijst_->cmdZoek->isVisible()
        && !lijst_->cmdZoek->isEnabled() && !lijst_->txtZoek1->isVisible() && lijst_->txtZoek1->text().isEmpty();
}

// The meaning is expected in its box already while that box is hidden; the search button merely
// has to uncover it. The position indexes fixtureTerms, so this check does not suit tests that
// write another file.
bool tst_WordListScreen::isTermChosen(int position) const
{
    return lijst_->lblZoek->isVisible() && lijst_->lblZoek2->isVisible() && lijst_->cmdZoek->isVisible()
        && lijst_->cmdZoek->isEnabled() && !lijst_->txtZoek1->isVisible()
        && lijst_->cboZoek->listIndex() == position && lijst_->cboZoek->text() == fixtureTerms[position]
        && lijst_->txtZoek1->text() == meaningOf(fixtureTerms[position]);
}

// Differs from isTermChosen() in one condition: the meaning box is visible. Checking list
// position, edit text and meaning together catches a screen where one of them lags behind.
bool tst_WordListScreen::isMeaningShown(int position) const
{
    return lijst_->lblZoek->isVisible() && lijst_->lblZoek2->isVisible() && lijst_->cmdZoek->isVisible()
        && lijst_->cmdZoek->isEnabled() && lijst_->txtZoek1->isVisible()
        && lijst_->cboZoek->listIndex() == position && lijst_->cboZoek->text() == fixtureTerms[position]
        && lijst_->txtZoek1->text() == meaningOf(fixtureTerms[position]);
}

void tst_WordListScreen::opensFromTheLessonScreenInTheStateWaiting()
{
    QVERIFY(openFrom("frmOrkest3b"));

    QCOMPARE(visibleScreens(), QStringList{"frmLijst"});
    // The start screen's eenForm must point at the screen now in front, and its txtLijst holds the
    // code of the lesson screen to go back to: 36 for frmOrkest3b.
    QCOMPARE(start_->eenForm.data(), static_cast<Screen*>(lijst_));
    QCOMPARE(start_->txtLijst->text(), QString("36"));
    QCOMPARE(lijst_->windowTitle(), QString("MIRALUDE - DEEL 4 - ROZUVURURI"));
    QVERIFY(isWaiting());
    QCOMPARE(lijst_->cboZoek->text(), QString());
    // -1 means nothing is chosen, in the visible list and in the hidden list of meanings alike.
    QCOMPARE(lijst_->cboZoek->listIndex(), -1);
    QCOMPARE(lijst_->cboZoek->topIndex(), 0);
    QCOMPARE(lijst_->lstKolom2->listIndex(), -1);
    QVERIFY(!lijst_->lstKolom2->isVisible());
    QCOMPARE(focus(), static_cast<QWidget*>(lijst_->cmdHelp));
}

void tst_WordListScreen::termsAndMeaningsComeFromTheFileInFileOrder()
{
    QVERIFY(openFrom());
    // Terms and meanings sit in two separate lists that belong together by row number, so equal
    // counts and equal order are what tie a term to its own meaning.
    QCOMPARE(lijst_->cboZoek->listCount(), fixtureTerms.size());
    QCOMPARE(lijst_->lstKolom2->listCount(), fixtureTerms.size());
    for (int i = 0; i < fixtureTerms.size(); ++i) {
        QCOMPARE(lijst_->cboZoek->itemText(i), fixtureTerms[i]);
        QCOMPARE(lijst_->lstKolom2->itemText(i), meaningOf(fixtureTerms[i]));
    }
}

void tst_WordListScreen::clickOnATermOffersZoekenWhichShowsItsMeaning()
{
    QVERIFY(openFrom());
    const int celesta = int(fixtureTerms.indexOf("CELESTA"));
    chooseByClick(celesta);
    QVERIFY(isTermChosen(celesta));
    // The hidden list moves along with the visible one; row 19 in both for CELESTA.
    QCOMPARE(lijst_->lstKolom2->listIndex(), celesta);
    // After the click the keys go to the edit field, so the child can type or use the arrows
    // straight away.
    QCOMPARE(focus(), editField());

    click(lijst_->cmdZoek);
    QVERIFY(isMeaningShown(celesta));
}

// "&ZOEKEN" stays on its screen after its click: its access key shows the meaning while the key
// is handled, and the button looks pressed for a moment after.
void tst_WordListScreen::altZShowsTheMeaningAtOnceWithThePressedLookAfter()
{
    QVERIFY(openFrom());
    chooseByClick(5);
    QVERIFY(isTermChosen(5));
    QTest::keyClick(lijst_, Qt::Key_Z, Qt::AltModifier);
    // Checked without waiting, since the meaning must be there when the key event returns; the
    // pressed look ends later, so its end is polled for.
    QVERIFY(isMeaningShown(5));
    QVERIFY(lijst_->cmdZoek->isDown());
    QTRY_VERIFY(!lijst_->cmdZoek->isDown());
    QVERIFY(isMeaningShown(5));
}

void tst_WordListScreen::shownMeaningFollowsEachNewChoice()
{
    QVERIFY(openFrom());
    chooseByClick(3);
    click(lijst_->cmdZoek);
    QVERIFY(isMeaningShown(3));

    // With a meaning in view a new choice replaces it directly, without another click on the
    // search button.
    chooseByClick(40);
    QVERIFY(isMeaningShown(40));
    // A second click on the chosen term chooses it again; nothing changes.
    chooseByClick(40);
    QVERIFY(isMeaningShown(40));
}

// Each row gives a starting position, the keys to press and the position they must end on. The
// arrow rows keep away from position 20, GONG, whose choice would open a message box that nothing
// here answers.
void tst_WordListScreen::keysChooseLikeAClick_data()
{
    QTest::addColumn<int>("startAt");  // -1: nothing chosen
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("expected");  // "top", "last", "first", or a position

    const int down = Qt::Key_Down, up = Qt::Key_Up, pageDown = Qt::Key_PageDown, pageUp = Qt::Key_PageUp;
    QTest::newRow("down with nothing chosen takes the top item") << -1 << QList<int>{down} << "0";
    QTest::newRow("up with nothing chosen takes the top item") << -1 << QList<int>{up} << "0";
    QTest::newRow("down, down") << -1 << QList<int>{down, down} << "1";
    // From 5 down to 6 and back up to 5.
    QTest::newRow("down then up") << 5 << QList<int>{down, up} << "5";
    QTest::newRow("up stops at the first") << 1 << QList<int>{up, up, up} << "0";
    // Starts one before the last: of the 61 terms that is position 59, the first key reaches 60
    // and the other two must leave it there.
    QTest::newRow("down stops at the last") << int(fixtureTerms.size()) - 2 << QList<int>{down, down, down}
                                            << QString::number(fixtureTerms.size() - 1);
    QTest::newRow("page down, page up") << 0 << QList<int>{pageDown, pageUp} << "0";
    // Ten pages must cover the 60 steps from first to last, so this row and the next need a page
    // of at least six rows.
    QTest::newRow("page down to the end") << 0 << QList<int>(10, pageDown) << QString::number(fixtureTerms.size() - 1);
    QTest::newRow("page up to the start") << int(fixtureTerms.size()) - 1 << QList<int>(10, pageUp) << "0";
}

void tst_WordListScreen::keysChooseLikeAClick()
{
    QFETCH(int, startAt);
    QFETCH(QList<int>, keys);
    QFETCH(QString, expected);

    QVERIFY(openFrom());
    if (startAt >= 0)
        chooseByClick(startAt);
    // Clicking into the edit field gives it the focus but must not undo the choice made before, as
    // the keys continue from that position.
    click(editField());
    QCOMPARE(focus(), editField());
    for (int key : keys)
        QTest::keyClick(editField(), Qt::Key(key));

    // Each row holds its position as digits in a string.
    const int position = expected.toInt();
    QVERIFY2(isTermChosen(position), qPrintable(lijst_->cboZoek->text()));
    // The chosen item is in sight.
    ListBox* list = lijst_->cboZoek->list();
    QVERIFY(list->viewport()->rect().contains(list->visualRect(list->model()->index(position, 0))));
}

// A match is a term that begins with the typed letters, whatever their case, and the earliest in
// file order wins. "VI" finds VIOOL at 1, not a later term that has the letters inside, such as
// ALTVIOOL; "tr" finds TROMPET at 12 before TROMBONE at 13; "al" finds ALTVIOOL at 2 before
// ALLEGRO at 59.
void tst_WordListScreen::typingScrollsTheFirstMatchToTheTopWithoutChoosing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("firstMatch");

    QTest::newRow("capitals") << "VI" << "VIOOL";
    QTest::newRow("small letters") << "tr" << "TROMPET";
    QTest::newRow("more letters") << "tri" << "TRIANGEL";
    QTest::newRow("mixed case") << "kLa" << "KLARINET";
    QTest::newRow("whole term") << "SOLO" << "SOLO";
    QTest::newRow("the first of several") << "al" << "ALTVIOOL";
}

void tst_WordListScreen::typingScrollsTheFirstMatchToTheTopWithoutChoosing()
{
    QFETCH(QString, typed);
    QFETCH(QString, firstMatch);

    QVERIFY(openFrom());
    click(editField());
    QTest::keyClicks(editField(), typed);

    // The typed text stays as typed, in its own case, and is not completed to the term found;
    // nothing is chosen until a click or an arrow key.
    QCOMPARE(lijst_->cboZoek->text(), typed);
    QCOMPARE(lijst_->cboZoek->topIndex(), fixtureTerms.indexOf(firstMatch));
    QCOMPARE(lijst_->cboZoek->listIndex(), -1);
    QVERIFY(isWaiting());

    // The child then clicks the term at the top.
    chooseByClick(lijst_->cboZoek->topIndex());
    QVERIFY(isTermChosen(int(fixtureTerms.indexOf(firstMatch))));
}

void tst_WordListScreen::typingScrollsOnlyAsFarAsTheListScrolls()
{
    // The other side of the rule that a match goes to the top: for a term near the end there are
    // too few rows below it, so the list stops at its end and the match stands lower in view.
    QVERIFY(openFrom());
    click(editField());
    QTest::keyClicks(editField(), "ada");

    // ADAGIO is the last term: the list stands scrolled to its end, ADAGIO in sight.
    ListBox* list = lijst_->cboZoek->list();
    const int adagio = int(fixtureTerms.indexOf("ADAGIO"));
    // Makes sure that the list can scroll at all; otherwise the next comparison would hold as 0
    // equals 0 and prove nothing.
    QVERIFY(list->verticalScrollBar()->maximum() > 0);
    QCOMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
    QVERIFY(lijst_->cboZoek->topIndex() < adagio);
    QVERIFY(list->viewport()->rect().contains(list->visualRect(list->model()->index(adagio, 0))));
    QCOMPARE(lijst_->cboZoek->listIndex(), -1);

    // The first arrow key then chooses the match, not the item at the top.
    QTest::keyClick(editField(), Qt::Key_Down);
    QVERIFY(isTermChosen(adagio));

    // Letters that begin no term leave the list where it is.
    QTest::keyClicks(editField(), "q");
    // Typing after a choice also drops that choice, so the screen is waiting again although the
    // list has not moved.
    QCOMPARE(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
    QVERIFY(isWaiting());
}

void tst_WordListScreen::typingAfterAChoiceGoesBackToWaiting_data()
{
    QTest::addColumn<bool>("meaningShown");
    QTest::newRow("term chosen") << false;
    QTest::newRow("meaning shown") << true;
}

void tst_WordListScreen::typingAfterAChoiceGoesBackToWaiting()
{
    QFETCH(bool, meaningShown);
    QVERIFY(openFrom());
    chooseByClick(8);
    if (meaningShown)
        click(lijst_->cmdZoek);
    // End puts the cursor behind the last letter without changing the text, so the Backspace below
    // takes off one letter, HOBO to HOB, and the state must still be the one from before.
    QTest::keyClick(editField(), Qt::Key_End);
    QVERIFY(isTermChosen(8) || isMeaningShown(8));

    QTest::keyClick(editField(), Qt::Key_Backspace);
    QCOMPARE(lijst_->cboZoek->text(), QString("HOB"));
    QVERIFY(isWaiting());
    QCOMPARE(lijst_->cboZoek->listIndex(), -1);
    // The shortened text is searched like typed letters: HOB still begins HOBO, so that term moves
    // to the top while nothing is chosen.
    QCOMPARE(lijst_->cboZoek->topIndex(), fixtureTerms.indexOf("HOBO"));
}

void tst_WordListScreen::escapeEmptiesTheEditField()
{
    QVERIFY(openFrom());
    chooseByClick(2);
    click(lijst_->cmdZoek);
    QTest::keyClick(editField(), Qt::Key_Escape);
    QCOMPARE(lijst_->cboZoek->text(), QString());
    QVERIFY(isWaiting());
    // Escape acts on the edit field and must not close the screen.
    QCOMPARE(visibleScreens(), QStringList{"frmLijst"});
}

void tst_WordListScreen::termWithoutMeaningGivesTheWarning_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("clicked, from waiting") << "click";
    QTest::newRow("clicked, while a meaning is shown") << "click after meaning";
    QTest::newRow("arrow key") << "down";
}

// The answer has to be arranged before the action that opens the box: a modal box holds up the
// click or key event until it is answered, so a later call would never be reached.
void tst_WordListScreen::termWithoutMeaningGivesTheWarning()
{
    QFETCH(QString, how);
    QVERIFY(openFrom());
    const int gong = int(fixtureTerms.indexOf("GONG"));

    MessageBoxAnswer seen;
    if (how == "click") {
        answerNextMessageBox(QMessageBox::Ok, &seen);
        chooseByClick(gong);
    } else if (how == "click after meaning") {
        // Position 21, DIRIGENT, has a meaning; showing it first checks that the warning also
        // clears a meaning already in view.
        chooseByClick(gong + 1);
        click(lijst_->cmdZoek);
        answerNextMessageBox(QMessageBox::Ok, &seen);
        chooseByClick(gong);
    } else {
        // Position 19, CELESTA, so that one Down lands on GONG at 20.
        chooseByClick(gong - 1);
        answerNextMessageBox(QMessageBox::Ok, &seen);
        QTest::keyClick(editField(), Qt::Key_Down);
    }

    QVERIFY(seen.seen);
    QCOMPARE(seen.text, sorry);
    QCOMPARE(seen.text.size(), 127);
    QCOMPARE(seen.title, QString("Miralude2"));
    QCOMPARE(seen.buttons.size(), 1);
    QCOMPARE(lijst_->cboZoek->text(), QString());
    QVERIFY(isWaiting());
    // Polled for, as the focus may come back to the edit field a little after the box has closed.
    QTRY_COMPARE(focus(), editField());
    QCOMPARE(visibleScreens(), QStringList{"frmLijst"});
}

void tst_WordListScreen::blankTermWithoutMeaningAlsoEndsWaiting()
{
    // The edit text is empty before the warning and after it: emptying it is still a Change.
    data_->addFile("Data/Lijst.txt", "VIOOL|Een strijkinstrument.\r\n|\r\n");
    QVERIFY(openFrom());
    // The line with a lone '|' counts as an entry with an empty term and an empty meaning; it is
    // not skipped.
    QCOMPARE(lijst_->cboZoek->listCount(), 2);
    MessageBoxAnswer seen;
    answerNextMessageBox(QMessageBox::Ok, &seen);
    // The first Down chooses VIOOL, which has a meaning and opens no box; the second reaches the
    // blank entry and uses up the prepared answer.
    click(editField());
    QTest::keyClick(editField(), Qt::Key_Down);
    QTest::keyClick(editField(), Qt::Key_Down);

    QVERIFY(seen.seen);
    QCOMPARE(lijst_->cboZoek->text(), QString());
    QVERIFY(isWaiting());
}

void tst_WordListScreen::helpAndBackKeepTheWordListAsItWasLeft_data()
{
    QTest::addColumn<QString>("leftAs");
    QTest::newRow("typed letters") << "typed";
    QTest::newRow("term chosen") << "chosen";
    QTest::newRow("meaning shown") << "shown";
}

void tst_WordListScreen::helpAndBackKeepTheWordListAsItWasLeft()
{
    QFETCH(QString, leftAs);
    QVERIFY(openFrom("frmOrkest2"));
    const int fagot = int(fixtureTerms.indexOf("FAGOT"));
    if (leftAs == "typed") {
        click(editField());
        QTest::keyClicks(editField(), "pi");
    } else {
        chooseByClick(fagot);
        if (leftAs == "shown")
            click(lijst_->cmdZoek);
    }
    // Remembered before the trip, since the scroll position must survive it as well as the text
    // and the choice.
    const int top = lijst_->cboZoek->topIndex();
    // The file changes while help is open: the word list is not read again.
    data_->addFile("Data/Lijst.txt", wordListFile({"ANDERS"}));

    click(lijst_->cmdHelp);
    auto* help = static_cast<frmHelp*>(Screen::find("frmHelp"));
    QVERIFY(help);
    QVERIFY(QTest::qWaitForWindowActive(help));
    QCOMPARE(visibleScreens(), QStringList{"frmHelp"});
    QCOMPARE(start_->eenForm.data(), static_cast<Screen*>(help));
    QCOMPARE(start_->txtHelp->text(), QString("1"));
    QCOMPARE(focus(), static_cast<QWidget*>(help->cmdEinde));

    click(help->cmdEinde);
    // From here on the help pointer must not be used, as the screen has been destroyed.
    QTRY_VERIFY(!Screen::find("frmHelp"));
    QCOMPARE(visibleScreens(), QStringList{"frmLijst"});
    // The same object comes back, not a new one; a word list that had read the file again would
    // hold 1 entry instead of 61.
    QCOMPARE(Screen::find("frmLijst"), static_cast<Screen*>(lijst_));
    QCOMPARE(lijst_->cboZoek->listCount(), fixtureTerms.size());
    QCOMPARE(lijst_->cboZoek->topIndex(), top);
    if (leftAs == "typed") {
        QCOMPARE(lijst_->cboZoek->text(), QString("pi"));
        // "pi" stands at PICCOLO, position 7, ahead of PIZZICATO and PIANO further down.
        QCOMPARE(top, fixtureTerms.indexOf("PICCOLO"));
        QVERIFY(isWaiting());
    } else if (leftAs == "chosen") {
        QVERIFY(isTermChosen(fagot));
    } else {
        QVERIFY(isMeaningShown(fagot));
    }

    // "&Sluiten" still goes back to the lesson screen.
    click(lijst_->cmdEinde);
    QTRY_COMPARE(visibleScreens(), QStringList{"frmOrkest2"});
}

void tst_WordListScreen::helpScreenShowsTheHelpText()
{
    QVERIFY(openFrom());
    click(lijst_->cmdHelp);
    auto* help = static_cast<frmHelp*>(Screen::find("frmHelp"));
    QVERIFY(help);
    QCOMPARE(help->windowTitle(), QString("Hulp bij het gebruik van : OPZOEKEN - MIRALUDE - DEEL 4 - ROZUVURURI"));

    const QStringList lines = {
        "ALS ER EEN SORRY-BERICHTJE VERSCHIJNT :",
        "",
        "- Heb je wel iets in het GELE vakje ingetikt ? ",
        "      Het mag nooit leeg zijn als je op de knop ZOEKEN klikt.",
        "- Je moet invullen met HOOFDLETTERS !",
        "- Als je enkele letters ingetikt hebt en je ziet het gezochte land al in ",
        "      de lijst staan, klik je best hierop (handig bij lange woorden !).",
        "- Je kan ook door de lijst bladeren met behulp van de pijltjes of met de",
        "      knoppen PAGEUP en PAGEDOWN.",
        "- Als alles goed gaat, verschijnt de knop \"ZOEKEN\". Je kan met de",
        "      knop de lijst verlaten en het scherm openen waarin zich de gevraagde ",
        "      informatie bevindt.",
        "- Wil je echter de lijst niet verlaten, maar nog een land zoeken, dan klik ",
        "      je gewoon in het bovenste GELE vakje.",
        "- Het gele vakje kun je meestal ook leeg maken met de knop ESC.",
        "",
        "Veel succes !",
    };
    // The text ends its lines with CR LF, the last one included, and the spaces at the ends of
    // some lines count: 17 lines give 34 of the 826 characters.
    QCOMPARE(help->Text1->text(), lines.join("\r\n") + "\r\n");
    QCOMPARE(help->Text1->text().size(), 826);
    QVERIFY(help->Text1->isVisible());
    // The text can be edited, which the next test relies on when it types into it.
    QVERIFY(!help->Text1->isReadOnly());
}

void tst_WordListScreen::textTypedIntoHelpIsGoneAtTheNextOpening()
{
    QVERIFY(openFrom());
    click(lijst_->cmdHelp);
    auto* help = static_cast<frmHelp*>(Screen::find("frmHelp"));
    const QString original = help->Text1->text();
    click(help->Text1);
    QTest::keyClicks(help->Text1, "Dag juf!");
    QVERIFY(help->Text1->text().contains("Dag juf!"));
    click(help->cmdEinde);
    QTRY_VERIFY(!Screen::find("frmHelp"));

    click(lijst_->cmdHelp);
    // Looked up again because closing destroyed the first help screen; the new one starts from its
    // own text, so the typed words are gone.
    help = static_cast<frmHelp*>(Screen::find("frmHelp"));
    QVERIFY(help);
    QCOMPARE(help->Text1->text(), original);
}

// Each row pairs a lesson screen with the code it leaves in txtLijst. The last column says whether
// that lesson's text must be long enough to scroll; for the first two the scroll check may come
// down to 0 equals 0.
void tst_WordListScreen::sluitenShowsAgainTheLessonScreenThatOpenedIt_data()
{
    QTest::addColumn<QString>("lesson");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("33") << "frmOrkest1" << "33" << false;
    QTest::newRow("34") << "frmOrkest2" << "34" << false;
    QTest::newRow("35") << "frmOrkest3" << "35" << true;
    QTest::newRow("36") << "frmOrkest3b" << "36" << true;
    QTest::newRow("37") << "frmOrkest3c" << "37" << true;
}

void tst_WordListScreen::sluitenShowsAgainTheLessonScreenThatOpenedIt()
{
    QFETCH(QString, lesson);
    QFETCH(QString, code);
    QFETCH(bool, scrolls);

    // The other lesson screens that open the word list exist, hidden: only the one that the
    // code names comes back.
    for (const LessonRoad::Stop& other : LessonRoad::stops()) {
        // The lesson under test is left out, because openFrom() makes it itself and a second
        // screen with the same name would make the lookup by name ambiguous.
        if (other.wordListCode && other.name() != lesson)
            other.make()->loadWithoutShowing();
    }
    QVERIFY(openFrom(lesson));
    QCOMPARE(start_->txtLijst->text(), code);
    // Kept for comparison: the lesson screen is hidden during the visit, not destroyed, so this
    // pointer and its scroll bar stay valid throughout.
    Screen* opener = lesson_;
    QScrollBar* scroll = control<TextArea>(opener, "Text1")->verticalScrollBar();
    if (scrolls)
        QVERIFY(scroll->maximum() > 0);
    // Leave the lesson's text scrolled down, then go to the word list and back.
    click(lijst_->cmdEinde);
    QTRY_VERIFY(!Screen::find("frmLijst"));
    // Halfway down, so that a text set back to its start or jumped to its end would be noticed on
    // return.
    scroll->setValue(scroll->maximum() / 2);
    const int scrolledTo = scroll->value();
    click(control<Button>(opener, "cmdLijst"));
    lijst_ = static_cast<frmLijst*>(Screen::find("frmLijst"));
    QVERIFY(lijst_);
    chooseByClick(4);

    click(lijst_->cmdEinde);
    QTRY_VERIFY(!Screen::find("frmLijst"));
    QCOMPARE(visibleScreens(), QStringList{lesson});
    QCOMPARE(Screen::find(lesson), static_cast<Screen*>(opener));
    QCOMPARE(scroll->value(), scrolledTo);
    QVERIFY(QTest::qWaitForWindowActive(opener));
}

void tst_WordListScreen::fileIsReadAnewAtEachOpening()
{
    QVERIFY(openFrom());
    // The screen is left with a meaning in view, so that the next opening shows whether any of
    // that is carried over.
    chooseByClick(1);
    click(lijst_->cmdZoek);
    click(lijst_->cmdEinde);
    // lijst_ points at a destroyed screen from here until it is looked up again below.
    QTRY_VERIFY(!Screen::find("frmLijst"));

    data_->addFile("Data/Lijst.txt", "TIMPAAN|Een grote trom.\r\nBEKKEN|Twee koperen schijven.\r\n");
    click(control<Button>(lesson_, "cmdLijst"));
    lijst_ = static_cast<frmLijst*>(Screen::find("frmLijst"));
    QVERIFY(lijst_);
    QVERIFY(QTest::qWaitForWindowActive(lijst_));
    QCOMPARE(lijst_->cboZoek->listCount(), 2);
    QCOMPARE(lijst_->cboZoek->itemText(1), QString("BEKKEN"));
    QCOMPARE(lijst_->lstKolom2->itemText(1), QString("Twee koperen schijven."));
    QVERIFY(isWaiting());
    QCOMPARE(lijst_->cboZoek->text(), QString());
    QCOMPARE(lijst_->cboZoek->listIndex(), -1);
    QCOMPARE(focus(), static_cast<QWidget*>(lijst_->cmdHelp));
}

// The first column says what to do with the file, the second gives the end of the warning expected
// for it.
void tst_WordListScreen::missingOrUnreadableFileOpensAnEmptyWordList_data()
{
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no Lijst.txt") << "Data/Lijst.txt" << "No such file or directory";
    QTest::newRow("no Data folder") << "Data" << "No such file or directory";
    QTest::newRow("Lijst.txt is a folder") << "Data/Lijst.txt as folder" << "a folder, not a file";
    // A pipe without a writer: the word list must open at once all the same.
    QTest::newRow("Lijst.txt is a pipe") << "Data/Lijst.txt as pipe" << "a pipe, not an ordinary file";
}

void tst_WordListScreen::missingOrUnreadableFileOpensAnEmptyWordList()
{
    QFETCH(QString, remove);
    QFETCH(QString, reason);
    QDir dir(data_->path());
    // The good file goes first in every row; removing the folder needs it empty, and a folder or a
    // pipe named Lijst.txt needs the name free.
    QVERIFY(dir.remove("Data/Lijst.txt"));
    if (remove == "Data")
        QVERIFY(dir.rmdir("Data"));
    else if (remove.endsWith("as folder"))
        QVERIFY(dir.mkpath("Data/Lijst.txt"));
    else if (remove.endsWith("as pipe"))
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("Data/Lijst.txt")).constData(), 0600), 0);

    // Has to be announced before the word list opens and reads the file. It is also a check: Qt
    // Test fails the test when an announced message does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Word list not read: .*Lijst\\.txt: " + reason + "$"));
    QVERIFY(openFrom());
    QCOMPARE(lijst_->cboZoek->listCount(), 0);
    QCOMPARE(lijst_->lstKolom2->listCount(), 0);
    QVERIFY(isWaiting());

    // Nothing to choose: clicks, keys and typing leave the word list waiting.
    click(lijst_->cboZoek->list());
    QTest::keyClick(editField(), Qt::Key_Down);
    QTest::keyClick(editField(), Qt::Key_PageDown);
    QTest::keyClicks(editField(), "VIOOL");
    QVERIFY(isWaiting());
    // An empty list must not lead to the warning box either, as that belongs to a chosen term
    // without meaning.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);

    click(lijst_->cmdEinde);
    QTRY_COMPARE(visibleScreens(), QStringList{"frmOrkest1"});
}

// A term of five million characters once froze the word list for seconds at every paint. Each
// long field is shown shortened; the entries after it keep their own meanings.
void tst_WordListScreen::veryLongTermAndMeaningAreShownShortened()
{
    const QByteArray longTerm = "LANG" + QByteArray(5000000, 'A');
    const QByteArray longMeaning = "Heel lang: " + QByteArray(1000000, 'b');
    // The short HARP entry stands between two long ones, so a slip in the rows would give it or
    // KORT the wrong meaning.
    const QByteArray file = longTerm + '|' + longMeaning + "\r\nHARP|Snaren.\r\nKORT|" + longMeaning + "\r\n";
    data_->addFile("Data/Lijst.txt", file);
    // One term and two meanings are over the limit: LANG's own, and the same long text again for
    // KORT. The message counts entries from 1.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
        "^Word list: 1 term\\(s\\) longer than %1 and 2 meaning\\(s\\) longer than %2 characters shortened for "
        "display, the first in entry 1$").arg(frmLijst::MaxShownTermLength).arg(frmLijst::MaxShownMeaningLength)));
    QVERIFY(openFrom());

    const QString ellipsis(QChar(0x2026));
    // The ellipsis counts towards the limit: the first MaxShownTermLength - 1 characters plus one
    // sign give exactly the maximum. The meaning below follows the same rule.
    const QString shownTerm = QString::fromLatin1(longTerm.first(frmLijst::MaxShownTermLength - 1)) + ellipsis;
    const QString shownMeaning = QString::fromLatin1(longMeaning.first(frmLijst::MaxShownMeaningLength - 1)) + ellipsis;
    QCOMPARE(lijst_->cboZoek->listCount(), 3);
    QCOMPARE(lijst_->cboZoek->itemText(0), shownTerm);
    QCOMPARE(lijst_->cboZoek->itemText(1), QString("HARP"));
    QCOMPARE(lijst_->cboZoek->itemText(2), QString("KORT"));
    QCOMPARE(lijst_->lstKolom2->listCount(), 3);
    QCOMPARE(lijst_->lstKolom2->itemText(0), shownMeaning);
    QCOMPARE(lijst_->lstKolom2->itemText(1), QString("Snaren."));
    QCOMPARE(lijst_->lstKolom2->itemText(2), shownMeaning);
    // grab() renders the screen into a picture, which forces a paint with the long texts in place.
    QVERIFY(!lijst_->grab().isNull());

    chooseByClick(0);
    QCOMPARE(lijst_->cboZoek->text(), shownTerm);
    click(lijst_->cmdZoek);
    QVERIFY(lijst_->txtZoek1->isVisible());
    QCOMPARE(lijst_->txtZoek1->text(), shownMeaning);
    QVERIFY(!lijst_->grab().isNull());
    chooseByClick(1);
    QCOMPARE(lijst_->txtZoek1->text(), QString("Snaren."));

    // Typing the first letters finds the long term by its beginning.
    QTest::keyClick(editField(), Qt::Key_Escape);
    QTest::keyClicks(editField(), "lang");
    QCOMPARE(lijst_->cboZoek->topIndex(), 0);

    click(lijst_->cmdEinde);
    QTRY_COMPARE(visibleScreens(), QStringList{"frmOrkest1"});
    QFile onDisk(data_->path() + "/Data/Lijst.txt");
    QVERIFY(onDisk.open(QIODevice::ReadOnly));
    // Shortening is for display alone, so the file on disk must still be byte for byte as it was
    // written.
    QVERIFY(onDisk.readAll() == file);
}

// With txtMuziek at "1" the button switches between two states: playing, PlayState 2, gives Stop,
// and stopped, PlayState 0, gives Play.
void tst_WordListScreen::musicButtonWithTheFlagOnStopsAndStarts()
{
    QVERIFY(openFrom());
    QCOMPARE(start_->MediaPlayer1->PlayState(), 2);
    // Clears the commands from opening the screens, so that the comparison sees those of the
    // button alone.
    log_.clear();

    click(lijst_->cmdMediaPlayer);
    QCOMPARE(log_.commands(), QStringList{"MediaPlayer1.Stop"});
    QCOMPARE(start_->MediaPlayer1->PlayState(), 0);

    log_.clear();
    click(lijst_->cmdMediaPlayer);
    QCOMPARE(log_.commands(), QStringList{"MediaPlayer1.Play"});
    QCOMPARE(start_->MediaPlayer1->PlayState(), 2);
    QCOMPARE(start_->txtMuziek->text(), QString("1"));
}

void tst_WordListScreen::musicButtonWithTheFlagOffLeavesTheMusicOff()
{
    // Has to happen while the start screen is still in front, as openFrom() hides it. It sets
    // txtMuziek to "2".
    click(control<Button>(start_, "cmdUit"));
    QCOMPARE(start_->txtMuziek->text(), QString("2"));
    QVERIFY(openFrom());
    log_.clear();

    for (int press = 0; press < 3; ++press)
        click(lijst_->cmdMediaPlayer);
    // Each of the three presses sends Stop, even with the music already stopped, and none sends
    // Play or changes the flag.
    QCOMPARE(log_.commands(), QStringList(3, "MediaPlayer1.Stop"));
    QCOMPARE(start_->MediaPlayer1->PlayState(), 0);
    QCOMPARE(start_->txtMuziek->text(), QString("2"));
}

void tst_WordListScreen::accessKeys_data()
{
    QTest::addColumn<char>("letter");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("Alt+H") << 'h' << "help";
    QTest::newRow("Alt+M") << 'm' << "music";
    QTest::newRow("Alt+S") << 's' << "closed";
    QTest::newRow("Alt+Z") << 'z' << "meaning";
}

void tst_WordListScreen::accessKeys()
{
    QFETCH(char, letter);
    QFETCH(QString, outcome);
    QVERIFY(openFrom());
    // A term is chosen first because Alt+Z works only while the search button is visible; the
    // other three letters do not need it.
    chooseByClick(6);
    log_.clear();

    // The effect may come after the key event has returned, so each outcome below is polled for.
    pressAlt(lijst_, letter);
    if (outcome == "help") {
        QTRY_COMPARE(visibleScreens(), QStringList{"frmHelp"});
        // On the help screen the same letter closes help and not the word list, which must come
        // back with its choice intact.
        pressAlt(Screen::find("frmHelp"), 's');
        QTRY_COMPARE(visibleScreens(), QStringList{"frmLijst"});
        QVERIFY(isTermChosen(6));
    } else if (outcome == "music") {
        QTRY_COMPARE(log_.commands(), QStringList{"MediaPlayer1.Stop"});
    } else if (outcome == "closed") {
        QTRY_COMPARE(visibleScreens(), QStringList{"frmOrkest1"});
        QVERIFY(!Screen::find("frmLijst"));
    } else {
        QTRY_VERIFY(isMeaningShown(6));
    }
}

void tst_WordListScreen::zoekenHasNoAccessKeyWhileHidden()
{
    QVERIFY(openFrom());
    pressAlt(lijst_, 'z');
    // A fixed wait, as there is no change to poll for: it leaves time for a delayed button click
    // to act, if there were one.
    QTest::qWait(300);
    QVERIFY(isWaiting());

    // After a Change it is hidden and disabled again.
    chooseByClick(6);
    QTest::keyClicks(editField(), "X");
    pressAlt(lijst_, 'z');
    QTest::qWait(300);
    QVERIFY(isWaiting());
}

void tst_WordListScreen::tabCyclesThroughTheControlsInTheirOrder()
{
    QVERIFY(openFrom());
    QCOMPARE(focus(), static_cast<QWidget*>(lijst_->cmdHelp));
    // Starts from the help button, which has the focus on opening. "&Sluiten" is not a stop in the
    // cycle, and neither is the hidden search button.
    const QList<QWidget*> waiting = {editField(), lijst_->cmdMediaPlayer, lijst_->cmdHelp, editField()};
    for (QWidget* next : waiting) {
        QTest::keyClick(focus(), Qt::Key_Tab);
        QCOMPARE(focus(), next);
    }

    // With a term chosen "&ZOEKEN" joins the cycle, first of all.
    chooseByClick(0);
    // The click on the term has put the focus in the edit field, so the cycle is entered there and
    // the search button comes after the music button, just before help.
    const QList<QWidget*> chosen = {lijst_->cmdMediaPlayer, lijst_->cmdZoek, lijst_->cmdHelp, editField()};
    for (QWidget* next : chosen) {
        QTest::keyClick(focus(), Qt::Key_Tab);
        QCOMPARE(focus(), next);
    }
    QTest::keyClick(focus(), Qt::Key_Backtab);
    QCOMPARE(focus(), static_cast<QWidget*>(lijst_->cmdHelp));
    QVERIFY(isTermChosen(0));
}

// Builds a row for each instrument from the caption the program itself shows, so a caption without
// an entry in the shipped list fails by name.
void tst_WordListScreen::instrumentsOfTheOrchestraAreFoundByTheirCaptions_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("about");  // a part of the meaning, where it matters

    // Each instrument under the name its caption gives it, without the article and the
    // bracketed second name; the conductor's row names the whole orchestra, not an instrument.
    for (const Instrument& instrument : Instrumenten) {
        QString name = QString::fromUtf8(instrument.caption);
        if (name.startsWith("het "))
            continue;
        // Strips a leading "de " and a bracketed ending, so "de 1e viool" is typed as "1e viool"
        // and looked for as 1E VIOOL. The third column stays empty, and since every text contains
        // the empty string, such rows set no demand on the wording.
        name.remove(QRegularExpression("^de ")).remove(QRegularExpression(" \\(.*\\)$"));
        QTest::addRow("%s", instrument.caption) << name << name.toUpper() << QString();
    }
    // What a child types after reading "de 1e viool" or "2e viool" on the orchestra screen.
    QTest::newRow("1e") << "1e" << "1E VIOOL" << "de eerste groep violen";
    QTest::newRow("1E") << "1E" << "1E VIOOL" << "de eerste groep violen";
    QTest::newRow("2e") << "2e" << "2E VIOOL" << "de tweede groep violen";
}

// The shipped word list, as a child searches it for the names read on the orchestra screen.
void tst_WordListScreen::instrumentsOfTheOrchestraAreFoundByTheirCaptions()
{
    QFETCH(QString, typed);
    QFETCH(QString, term);
    QFETCH(QString, about);

    data_->addFile("Data/Lijst.txt", shippedWordList());
    QVERIFY(openFrom());
    const int position = lijst_->cboZoek->list()->items().indexOf(term);
    // Stops here with the term's name if it is missing, before a position of -1 is used as a row.
    QVERIFY2(position >= 0, qPrintable(term));

    // From the end of the list, where the child had scrolled before.
    ListBox* list = lijst_->cboZoek->list();
    // Starting from the end makes the typing do the scrolling, also for terms near the start that
    // would be in sight without it.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    click(editField());
    QTest::keyClicks(editField(), typed);

    // The term is brought into sight (to the top where the list can scroll that far)...
    const QModelIndex item = list->model()->index(position, 0);
    QVERIFY(list->viewport()->rect().contains(list->visualRect(item)));
    // Short of its end the list had room to scroll further, so the match must stand exactly at the
    // top; at the end, being in sight is enough.
    if (list->verticalScrollBar()->value() < list->verticalScrollBar()->maximum())
        QCOMPARE(lijst_->cboZoek->topIndex(), position);
    // ... and a click on it, then "&ZOEKEN", shows its meaning.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(item).center());
    QCOMPARE(lijst_->cboZoek->text(), term);
    click(lijst_->cmdZoek);
    QVERIFY(lijst_->txtZoek1->isVisible());
    QVERIFY(!lijst_->txtZoek1->text().isEmpty());
    QVERIFY2(lijst_->txtZoek1->text().contains(about), qPrintable(lijst_->txtZoek1->text()));
}

void tst_WordListScreen::everyShippedMeaningShowsWhole_data()
{
    QTest::addColumn<QSize>("window");
    // At the design size and at twice it, where the fonts scale exactly with the boxes.
    QTest::newRow("design size") << QSize(793, 545);
    QTest::newRow("twice the design size") << QSize(1586, 1090);
}

// The meaning box has no scroll bar: the end of every meaning must be in sight.
void tst_WordListScreen::everyShippedMeaningShowsWhole()
{
    QFETCH(QSize, window);
    data_->addFile("Data/Lijst.txt", shippedWordList());
    QVERIFY(openFrom());
    // An ordinary window, not a maximised one, so that the size set next is the size tested; the
    // short wait lets the resize and the new layout be handled.
    lijst_->showNormal();
    lijst_->resize(window);
    QTest::qWait(20);

    // An unreadable shipped file gives an empty list, and the loop below would then pass without
    // checking anything.
    QVERIFY(lijst_->cboZoek->listCount() > 0);
    TextArea* box = lijst_->txtZoek1;
    for (int position = 0; position < lijst_->cboZoek->listCount(); ++position) {
        // Each shipped entry needs a meaning for this loop to go on: an empty one would open the
        // warning box, which nothing here answers.
        chooseByClick(position);
        click(lijst_->cmdZoek);
        QVERIFY(box->isVisible());
        QTextCursor end(box->document());
        end.movePosition(QTextCursor::End);
        // The cursor rectangle at the end of the text is measured in the coordinates of the
        // viewport, so if it lies wholly inside, the last line is neither below the box nor cut
        // off.
        QVERIFY2(box->viewport()->rect().contains(box->cursorRect(end)), qPrintable(lijst_->cboZoek->text()));
    }
}

// Supplies main() with the application object that widgets need. The .moc include below is
// required because the class with Q_OBJECT is defined in a source file, not in a header.
QTEST_MAIN(tst_WordListScreen)
#include "tst_wordlistscreen.moc"
