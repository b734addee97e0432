#include "TestSupport.h"

#include "kit/Program.h"
#include "app/frmEinde.h"
#include "app/frmInleiding.h"
#include "app/frmStart.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// The start screen's name box and "&Stoppen", the farewell, and the close requests of the
// window system. The end of the program comes last: after it the program is ending.
class tst_StartScreen : public QObject, StartScreenFixture {
    Q_OBJECT
private slots:
    // Runs once before the first init(), which already loads a start screen.
    void initTestCase();
    void init();
    void cleanup();

    void nameBoxTakesFifteenCharactersBlanksIncluded();
    void tabKeepsTheFocusInTheNameBox();
    void catPictureIsReadFromTheProgramFolder();
    void missingCatPictureLeavesItsPlaceEmpty();
    void stoppenNoChangesNothing();
    void closeRequestOfTheWindowSystemOnTheStartScreenAsksTheSameQuestion();
    void closeRequestsOnOtherScreensAreRefused();
    void farewellShowsTheName_data();
    void farewellShowsTheName();
    void accessKeysPressedTogetherOpenOneScreen_data();
    void accessKeysPressedTogetherOpenOneScreen();
    void clickArrivingAsTheStopQuestionIsAnsweredDoesNothing();
    void stopQuestionStandsCentredOverTheStartScreen();
    // Last: the end of the program leaves no event loop that could run after it.
    void farewellEndsTheProgram3500msAfterItWasLoaded();

private:
    // Clicks "&Stoppen" and answers the question; what the box showed goes into seen, if given.
    void answerStoppen(int answer, MessageBoxAnswer* seen = nullptr);
    QString catPath() const { return QDir(QCoreApplication::applicationDirPath()).filePath("Beeld/kat1.gif"); }

};

// A 2 x 2 GIF: enough for the picture control to show something.
static const QByteArray smallGif = QByteArray::fromHex(
    "47494638396102000200f0000000000000000021f90400000000002c00000000020002000002028451003b");

void tst_StartScreen::initTestCase()
{
    // A cat left by an interrupted run, or by another test program in the same folder, would be
    // loaded by the first start screen and spoil the test of the missing picture.
    QFile::remove(catPath());
}

void tst_StartScreen::init()
{
    // When this fails, Qt Test skips the test function, so no test works with a start_ that was
    // not set up.
    QVERIFY(setUpStartScreen());
}

void tst_StartScreen::cleanup()
{
    tearDownStartScreen();
    QFile::remove(catPath());
}

void tst_StartScreen::answerStoppen(int answer, MessageBoxAnswer* seen)
{
    answerNextMessageBox(answer, seen);
    click(control<Button>(start_, "cmdEinde"));
}

void tst_StartScreen::nameBoxTakesFifteenCharactersBlanksIncluded()
{
    control<TextBox>(start_, "txtNaam")->setFocus();
    QTest::keyClicks(control<TextBox>(start_, "txtNaam"), "  Anneleen Van den Broeck  ");
    QCOMPARE(control<TextBox>(start_, "txtNaam")->text(), QString("  Anneleen Van "));
    QCOMPARE(control<TextBox>(start_, "txtNaam")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

void tst_StartScreen::tabKeepsTheFocusInTheNameBox()
{
    control<TextBox>(start_, "txtNaam")->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(control<TextBox>(start_, "txtNaam")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(control<TextBox>(start_, "txtNaam")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(control<TextBox>(start_, "txtNaam")));
}

void tst_StartScreen::catPictureIsReadFromTheProgramFolder()
{
    QDir().mkpath(QFileInfo(catPath()).path());
    QFile cat(catPath());
    QVERIFY(cat.open(QIODevice::WriteOnly));
    cat.write(smallGif);
    cat.close();

    closeAllScreens();
    start_ = showStartScreen();
    QCOMPARE(control<Picture>(start_, "imgKat")->picture().naturalSize(), QSize(2, 2));
}

void tst_StartScreen::missingCatPictureLeavesItsPlaceEmpty()
{
    // No Beeld/kat1.gif beside the test program: the place stays empty, everything else works.
    QVERIFY(!control<Picture>(start_, "imgKat")->hasPicture());
    QVERIFY(control<Picture>(start_, "imgKat")->isVisible());
    QCOMPARE(start_->txtMuziek->text(), QString("1"));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void tst_StartScreen::stoppenNoChangesNothing()
{
    QTest::keyClicks(control<TextBox>(start_, "txtNaam"), "Lotte");
    MessageBoxAnswer seen;
    answerStoppen(QMessageBox::No, &seen);

    QVERIFY(seen.seen);
    QCOMPARE(seen.text, QString("Ben je zeker dat je wil stoppen ?"));
    QCOMPARE(seen.title, QString("Spijtig - berichtje"));
    QCOMPARE(seen.buttons.size(), 2);
    QCOMPARE(visibleScreens(), QStringList{"frmStart"});
    QCOMPARE(control<TextBox>(start_, "txtNaam")->text(), QString("Lotte"));
    QCOMPARE(start_->txtMuziek->text(), QString("1"));
    QVERIFY(!Screen::find("frmEinde"));
    QVERIFY(log_.commands().isEmpty());
}

void tst_StartScreen::closeRequestOfTheWindowSystemOnTheStartScreenAsksTheSameQuestion()
{
    MessageBoxAnswer seen;
    // The question is asked inside close(), so its answer has to be waiting beforehand.
    answerNextMessageBox(QMessageBox::No, &seen);
    QVERIFY(!start_->close());
    QVERIFY(seen.seen);
    QCOMPARE(seen.text, QString("Ben je zeker dat je wil stoppen ?"));
    QCOMPARE(visibleScreens(), QStringList{"frmStart"});
}

void tst_StartScreen::closeRequestsOnOtherScreensAreRefused()
{
    auto* inleiding = new frmInleiding;
    inleiding->showScreen();
    QVERIFY(!inleiding->close());
    // Time for a close or a question that would come with a delay.
    QTest::qWait(50);
    QVERIFY(Screen::find("frmInleiding"));
    QVERIFY(inleiding->isVisible());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void tst_StartScreen::farewellShowsTheName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty name, Yes clicked") << "" << int(QMessageBox::Yes) << "vriendje";
    QTest::newRow("empty name, Enter") << "" << int(Qt::Key_Return) << "vriendje";
    QTest::newRow("typed name kept as typed") << "Jan-Pieter" << int(QMessageBox::Yes) << "Jan-Pieter";
    // Only a truly empty name is replaced by "vriendje"; three blanks are shown as three blanks.
    QTest::newRow("blanks only are not empty") << "   " << int(QMessageBox::Yes) << "   ";
}

void tst_StartScreen::farewellShowsTheName()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, shown);
    QTest::keyClicks(control<TextBox>(start_, "txtNaam"), typed);
    QPointer<frmStart> start = start_;

    answerStoppen(answer);

    auto* einde = static_cast<frmEinde*>(Screen::find("frmEinde"));
    QVERIFY(einde);
    QCOMPARE(einde->txtNaam2->text(), shown);
    QCOMPARE(control<QLabel>(einde, "Label2")->text(), QString("Bedankt,  "));
    QVERIFY(!Screen::find("frmStart"));
    QTRY_COMPARE(visibleScreens(), QStringList{"frmEinde"});
    QTRY_VERIFY(start.isNull());
    QVERIFY(!Program::isEnding());
}

void tst_StartScreen::farewellEndsTheProgram3500msAfterItWasLoaded()
{
    QTest::keyClicks(control<TextBox>(start_, "txtNaam"), "Noor");
    QElapsedTimer clock;
    clock.start();
    // The key asks its question while it is handled: the answer is made ready before.
    answerNextMessageBox(QMessageBox::Yes);
    pressAlt(start_, 's');
    QTRY_VERIFY(Screen::find("frmEinde"));
    QCOMPARE(static_cast<frmEinde*>(Screen::find("frmEinde"))->txtNaam2->text(), QString("Noor"));

    QTest::qWait(3000);
    QVERIFY(!Program::isEnding());
    QTRY_VERIFY_WITH_TIMEOUT(Program::isEnding(), 60000);
    QVERIFY(clock.elapsed() >= 3500);
    // An ending program lets every screen go without asking.
    QVERIFY(Screen::find("frmEinde")->close());
}

// A child's fingers on several access keys at once: the first key that opens a screen wins; the
// others find the start screen hidden and do nothing.
void tst_StartScreen::accessKeysPressedTogetherOpenOneScreen_data()
{
    // Pressed in this order without a pause; the first letter decides which screen opens.
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QStringList>("visible");
    QTest::newRow("lesson, then both information screens") << "hvm" << QStringList{"frmOrkest1"};
    QTest::newRow("information, then the lesson") << "vh" << QStringList{"frmGebruik"};
}

void tst_StartScreen::accessKeysPressedTogetherOpenOneScreen()
{
    QFETCH(QString, letters);
    QFETCH(QStringList, visible);
    for (const QChar letter : letters)
        pressAlt(start_, letter.toLatin1());
    QTRY_COMPARE_WITH_TIMEOUT(visibleScreens(), visible, 60000);
    QTest::qWait(300); // time for a second screen to show, were the other keys not swallowed
    QCOMPARE(visibleScreens(), visible);
    QStringList existing = visible;
    if (!existing.contains("frmStart"))
        existing << "frmStart";
    existing.sort();
    QCOMPARE(Screen::existingScreens(), existing);
}

// A click of "INFO &MIRALUDE" whose animation ends right after "Nee" was clicked, before the
// question is done with: it would open the information screen, and the start screen shown
// again after "Nee" would stand beside it.
void tst_StartScreen::clickArrivingAsTheStopQuestionIsAnsweredDoesNothing()
{
    QTimer poll;
    bool answered = false;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        box->button(QMessageBox::No)->click();
        control<Button>(start_, "cmdInfo")->click();
        answered = true;
    });
    poll.start(10);
    click(control<Button>(start_, "cmdEinde"));
    QVERIFY(answered);
    QTest::qWait(100);
    QCOMPARE(visibleScreens(), QStringList{"frmStart"});
    QCOMPARE(Screen::existingScreens(), QStringList{"frmStart"});
}

// The question takes its size only when it is shown; it stands centred over the screen at that
// size, not at the size it had when Qt first placed it.
void tst_StartScreen::stopQuestionStandsCentredOverTheStartScreen()
{
    QTimer poll;
    QRect question;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        question = box->geometry();
        box->button(QMessageBox::No)->click();
    });
    poll.start(10);
    click(control<Button>(start_, "cmdEinde"));
    QVERIFY(question.isValid());
    const QPoint offCentre = question.center() - start_->geometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 1,
             qPrintable(QStringLiteral("%1, %2 off the centre").arg(offCentre.x()).arg(offCentre.y())));
}

QTEST_MAIN(tst_StartScreen)
#include "tst_startscreen.moc"
