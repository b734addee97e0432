#include "TestSupport.h"

#include "app/frmStart.h"

#include <QApplication>
#include <QBackingStore>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

// The road of the lesson: "&Het orkest" on the start screen, the six lesson screens, the
// orchestra screen and back to the start screen; what exists and what is visible at every step,
// eenForm, the music, and the side trips to the word list.
class tst_LessonRoad : public QObject, StartScreenFixture {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void lessonRunsForwardWithTheStartScreenHidden();
    void backgroundMusicAlongTheRoad_data();
    void backgroundMusicAlongTheRoad();
    void secondRunStartsWithFreshScreens();
    void altVGoesOnFromEveryLessonScreen();
    void accessKeysActAtOnceOneAfterTheOther();
    void eachScreenIsMadeWhileTheOneBeforeIsShown();
    void aScreenMadeAheadGoesWithTheOneThatMadeIt();
    void firstFocusFollowsTheTabOrder_data();
    void firstFocusFollowsTheTabOrder();
    void wordListComesBackToTheVeryScreenThatOpenedIt_data();
    void wordListComesBackToTheVeryScreenThatOpenedIt();
    void altWDoesNothingOnLessonScreen6();
    void hiddenLessonScreenLetsGoOfItsPixelsAndIsPaintedAgain();

private:
    // "&Het orkest" on the start screen: lesson screen 1 is shown.
    Screen* startLesson();
    // A click on "&Verder" of `from`; `next` is then the one lesson screen besides the start screen.
    Screen* goOn(Screen* from, const QString& next);
    // From "&Het orkest" up to and including `last`.
    Screen* walkTo(const QString& last);
    QString path(const char* tail) const { return data_->programPath(QString::fromLatin1(tail)); }
    // The calls with each file's tail made into the path that the program forms.
    QStringList withPaths(QStringList calls) const;

};

// A screen of that name that is no screen of the program yet: made ahead, hidden, unregistered.
static Screen* madeAhead(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* screen = qobject_cast<Screen*>(w);
        if (screen && screen->objectName() == name && Screen::find(name) != screen)
            return screen;
    }
    return nullptr;
}

// The road as the lesson gives it, written out here on purpose: this test checks the program's
// table of it (lesson/LessonRoad.h), from which every other test and benchmark takes it.
static const QStringList lessonScreens{"frmOrkest1", "frmOrkest2",  "frmOrkest3", "frmOrkest3b",
                                       "frmOrkest3c", "frmOrkest4a", "frmOrkest4"};

void tst_LessonRoad::init()
{
    QVERIFY(setUpStartScreen());
}

void tst_LessonRoad::cleanup()
{
    tearDownStartScreen();
}

Screen* tst_LessonRoad::startLesson()
{
    click(control<Button>(start_, "cmdMenu1"));
    Screen* first = Screen::find("frmOrkest1");
    if (!first)
        return nullptr;
    [&] {
        QCOMPARE(Screen::existingScreens(), (QStringList{"frmOrkest1", "frmStart"}));
        QCOMPARE(visibleScreens(), QStringList{"frmOrkest1"});
        QCOMPARE(start_->eenForm.data(), first);
    }();
    return QTest::currentTestFailed() ? nullptr : first;
}

Screen* tst_LessonRoad::goOn(Screen* from, const QString& next)
{
    // Lets a chain of steps run through after a failure without touching a screen that is not
    // there.
    if (!from)
        return nullptr;
    click(control<Button>(from, "cmdEinde"));
    Screen* screen = Screen::find(next);
    [&] {
        QVERIFY2(screen, qPrintable(next));
        QStringList existing{next, "frmStart"};
        // The comparison with the existing screens depends on order, so the expected names are
        // sorted too instead of relying on how the name of the next screen happens to compare with
        // frmStart.
        existing.sort();
        QCOMPARE(Screen::existingScreens(), existing);
        QCOMPARE(visibleScreens(), QStringList{next});
        QCOMPARE(start_->eenForm.data(), screen);
        QVERIFY(!start_->isVisible());
    }();
    return QTest::currentTestFailed() ? nullptr : screen;
}

// For frmOrkest3, at index 2, the loop makes two steps after the first screen; for frmOrkest1, at
// index 0, it makes none. A name that is not in the list has index -1 and also ends on the first
// screen, so the name has to be spelled exactly.
Screen* tst_LessonRoad::walkTo(const QString& last)
{
    Screen* screen = startLesson();
    for (qsizetype i = 1; i <= lessonScreens.indexOf(last); ++i)
        screen = goOn(screen, lessonScreens[i]);
    return screen;
}

// Lets the data tables name a file by its tail, since the full path depends on where the test
// runs. Calls without a file name come back unchanged.
QStringList tst_LessonRoad::withPaths(QStringList calls) const
{
    for (QString& call : calls) {
        const qsizetype tail = call.indexOf(QLatin1String(".FileName \\"));
        // Ten characters are ".FileName " with its space, so the cut falls just before the
        // backslash. In "MediaPlayer1.FileName \Geluid\ballet.mid" the match is at 12: the first
        // 22 characters stay, and "\Geluid\ballet.mid" goes through programPath.
        if (tail >= 0)
            call = call.left(tail + 10) + data_->programPath(call.mid(tail + 10));
    }
    return calls;
}

void tst_LessonRoad::lessonRunsForwardWithTheStartScreenHidden()
{
    QTest::keyClicks(control<TextBox>(start_, "txtNaam"), "Lotte");
    Screen* screen = startLesson();
    QVERIFY(screen);
    QCOMPARE(log_.commands(), (QStringList{"MediaPlayer1.FileName " + path("\\Geluid\\ballet.mid"), "MediaPlayer1.Play"}));

    for (qsizetype i = 1; i < lessonScreens.size() - 1; ++i) {
        log_.clear();
        QPointer<Screen> previous = screen;
        screen = goOn(screen, lessonScreens[i]);
        QVERIFY(screen);
        QVERIFY(log_.calls.isEmpty());
        // The screen left behind goes for good.
        QTRY_VERIFY(previous.isNull());
    }

    log_.clear();
    auto* orkest = goOn(screen, "frmOrkest4");
    QVERIFY(orkest);
    QCOMPARE(log_.commands(), QStringList{"MediaPlayer1.Stop"});

    log_.clear();
    QPointer<Screen> leaving = orkest;
    click(control<Button>(orkest, "cmdEinde"));
    QCOMPARE(Screen::existingScreens(), QStringList{"frmStart"});
    QCOMPARE(visibleScreens(), QStringList{"frmStart"});
    QCOMPARE(start_->eenForm.data(), static_cast<Screen*>(start_));
    QCOMPARE(log_.commands(), (QStringList{"MediaPlayer2.Stop", "MediaPlayer2.PlayCount 2",
                                           "MediaPlayer1.FileName " + path("\\Geluid\\ballet.mid"), "MediaPlayer1.Play"}));
    QTRY_VERIFY(leaving.isNull());
    // The start screen was only hidden: the name is still there.
    QCOMPARE(control<TextBox>(start_, "txtNaam")->text(), QString("Lotte"));
}

// The calls on the background player at the four moments where the road touches the music:
// the lesson starts, the word list's music button (on lesson screen 3, when pressed), into the
// orchestra screen, back to the start screen. The PlayState readings are the real player's;
// a file is given by its tail under the current directory.
void tst_LessonRoad::backgroundMusicAlongTheRoad_data()
{
    QTest::addColumn<bool>("musicOff");
    QTest::addColumn<bool>("pressMusicButton");
    QTest::addColumn<QStringList>("atLessonStart");
    QTest::addColumn<QStringList>("atMusicButton");
    QTest::addColumn<QStringList>("intoOrchestra");
    QTest::addColumn<bool>("soundsInOrchestra");
    QTest::addColumn<QStringList>("backToStart");
    QTest::addColumn<bool>("soundsAtTheEnd");

    // The building blocks of the expected logs. A reading is logged with the value it returned, so
    // "PlayState 2" stands for a player found playing and "PlayState 0" for one found stopped.
    const QString ballet = "MediaPlayer1.FileName \\Geluid\\ballet.mid";
    const QString stopped = "MediaPlayer1.PlayState 0";
    const QString playing = "MediaPlayer1.PlayState 2";
    const QString play = "MediaPlayer1.Play";
    const QString stop = "MediaPlayer1.Stop";
    const QString sample = "MediaPlayer2.Stop";
    const QString twice = "MediaPlayer2.PlayCount 2";

    // With the music on, entering the orchestra reads the state once, finds 2 and stops the
    // player.
    QTest::newRow("music on: the second track starts, stops for the samples and starts again")
        << false << false << QStringList{ballet, stopped, stopped, play} << QStringList{}
        << QStringList{playing, stop} << false << QStringList{sample, twice, ballet, stopped, stopped, play} << true;
    // With the music off, the file is still set but the player is stopped without its state being
    // read, so no PlayState entry is expected in this row.
    QTest::newRow("music off: silence all along, the second track merely set")
        << true << false << QStringList{ballet, stop} << QStringList{}
        << QStringList{stop} << false << QStringList{sample, twice, ballet, stop} << false;
    // The step into the orchestra switches the music over and does not simply silence it. The
    // button has already stopped the player here, so the step finds 0 and starts it, the reverse
    // of the first row.
    QTest::newRow("music on, stopped by the word list's button: it sounds under the samples")
        << false << true << QStringList{ballet, stopped, stopped, play} << QStringList{playing, stop}
        << QStringList{stopped, stopped, play} << true << QStringList{sample, twice, ballet, stopped, stopped, play} << true;
    QTest::newRow("music off and the word list's button: still silence")
        << true << true << QStringList{ballet, stop} << QStringList{stop}
        << QStringList{stop} << false << QStringList{sample, twice, ballet, stop} << false;
}

void tst_LessonRoad::backgroundMusicAlongTheRoad()
{
    QFETCH(bool, musicOff);
    QFETCH(bool, pressMusicButton);
    QFETCH(QStringList, atLessonStart);
    QFETCH(QStringList, atMusicButton);
    QFETCH(QStringList, intoOrchestra);
    QFETCH(bool, soundsInOrchestra);
    QFETCH(QStringList, backToStart);
    QFETCH(bool, soundsAtTheEnd);

    if (musicOff)
        click(control<Button>(start_, "cmdUit"));
    QCOMPARE(start_->txtMuziek->text(), QString(musicOff ? "2" : "1"));
    log_.clear();

    Screen* screen = startLesson();
    QVERIFY(screen);
    QCOMPARE(log_.calls, withPaths(atLessonStart));
    screen = goOn(screen, "frmOrkest2");
    screen = goOn(screen, "frmOrkest3");
    QVERIFY(screen);

    log_.clear();
    if (pressMusicButton) {
        click(control<Button>(screen, "cmdLijst"));
        Screen* lijst = Screen::find("frmLijst");
        QVERIFY(lijst);
        QVERIFY(log_.calls.isEmpty());
        click(control<Button>(lijst, "cmdMediaPlayer"));
        QCOMPARE(log_.calls, withPaths(atMusicButton));
        log_.clear();
        click(control<Button>(lijst, "cmdEinde"));
        QCOMPARE(visibleScreens(), QStringList{"frmOrkest3"});
    }
    QVERIFY(log_.calls.isEmpty());

    screen = goOn(screen, "frmOrkest3b");
    screen = goOn(screen, "frmOrkest3c");
    screen = goOn(screen, "frmOrkest4a");
    QVERIFY(screen);
    log_.clear();
    screen = goOn(screen, "frmOrkest4");
    QVERIFY(screen);
    QCOMPARE(log_.calls, withPaths(intoOrchestra));
    QCOMPARE(start_->MediaPlayer1->PlayState() == 2, soundsInOrchestra);

    log_.clear();
    click(control<Button>(screen, "cmdEinde"));
    QCOMPARE(visibleScreens(), QStringList{"frmStart"});
    QCOMPARE(log_.calls, withPaths(backToStart));
    QCOMPARE(start_->MediaPlayer1->PlayState() == 2, soundsAtTheEnd);
    QCOMPARE(start_->txtMuziek->text(), QString(musicOff ? "2" : "1"));
}

// Leaves traces during the first run, a scrolled text and a chosen instrument, and expects neither
// in the second. Screens that were merely hidden and shown again would still carry them.
void tst_LessonRoad::secondRunStartsWithFreshScreens()
{
    auto* drie = walkTo("frmOrkest3");
    QVERIFY(drie);
    auto* text = control<TextArea>(drie, "Text1");
    text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
    // Confirms that the text really moved, otherwise finding 0 in the second run would prove
    // nothing.
    QVERIFY(text->verticalScrollBar()->value() > 0);
    Screen* screen = goOn(drie, "frmOrkest3b");
    screen = goOn(screen, "frmOrkest3c");
    screen = goOn(screen, "frmOrkest4a");
    screen = goOn(screen, "frmOrkest4");
    QVERIFY(screen);
    click(control<Picture>(screen, "picharp"));
    QCOMPARE(control<QLabel>(screen, "lblInstrument")->text(), QString("de harp"));
    click(control<Button>(screen, "cmdEinde"));
    QTRY_COMPARE(Screen::existingScreens(), QStringList{"frmStart"});

    drie = walkTo("frmOrkest3");
    QVERIFY(drie);
    QCOMPARE(control<TextArea>(drie, "Text1")->verticalScrollBar()->value(), 0);
    screen = goOn(drie, "frmOrkest3b");
    screen = goOn(screen, "frmOrkest3c");
    screen = goOn(screen, "frmOrkest4a");
    screen = goOn(screen, "frmOrkest4");
    QVERIFY(screen);
    QCOMPARE(control<QLabel>(screen, "lblInstrument")->text(), QString("enkele instrumenten"));
    QCOMPARE(control<TextBox>(screen, "txtGeluid")->text(), QString());
}

// Walks the road by keyboard alone, so it cannot use goOn, which clicks. Each round presses Alt+V
// on one screen and then picks up the next one from the list.
void tst_LessonRoad::altVGoesOnFromEveryLessonScreen()
{
    Screen* screen = startLesson();
    QVERIFY(screen);
    for (qsizetype i = 1; i < lessonScreens.size(); ++i) {
        // A shortcut reaches only the active window, so the key has to wait until the new screen
        // has become active.
        QVERIFY(QTest::qWaitForWindowActive(screen));
        pressAlt(screen, 'v');
        QTRY_VERIFY2(Screen::find(lessonScreens[i]) && Screen::find(lessonScreens[i])->isVisible(),
                     qPrintable(lessonScreens[i]));
        QTRY_COMPARE(visibleScreens(), QStringList{lessonScreens[i]});
        screen = Screen::find(lessonScreens[i]);
    }
    // Alt+S on the orchestra screen: back to the start screen.
    QVERIFY(QTest::qWaitForWindowActive(screen));
    pressAlt(screen, 's');
    QTRY_COMPARE(visibleScreens(), QStringList{"frmStart"});
    QCOMPARE(Screen::existingScreens(), QStringList{"frmStart"});
}

// Alt+V clicks "&Verder" while its key is handled, not after a pressed look: the next screen
// is there before the event loop runs again, and a second Alt+V, pressed as soon as that
// screen takes keys, goes on again.
void tst_LessonRoad::accessKeysActAtOnceOneAfterTheOther()
{
    Screen* first = startLesson();
    QVERIFY(first);
    QVERIFY(QTest::qWaitForWindowActive(first));
    QTest::keyClick(first, Qt::Key_V, Qt::AltModifier);
    Screen* second = Screen::find("frmOrkest2");
    QVERIFY(second);
    QVERIFY(second->isVisible());
    QVERIFY(!first->isVisible());

    // Only the activation of the new window is waited for: keys go to the active window.
    QVERIFY(QTest::qWaitForWindowActive(second));
    QTest::keyClick(second, Qt::Key_V, Qt::AltModifier);
    Screen* third = Screen::find("frmOrkest3");
    QVERIFY(third);
    QVERIFY(third->isVisible());
    QVERIFY(!second->isVisible());
    QTRY_COMPARE(visibleScreens(), QStringList{"frmOrkest3"});
    QTRY_COMPARE(Screen::existingScreens(), (QStringList{"frmOrkest3", "frmStart"}));
}

// While a lesson screen is shown the one its "&Verder" opens is made and laid out at its size,
// unseen by the rest of the program; the click then shows that very screen.
void tst_LessonRoad::eachScreenIsMadeWhileTheOneBeforeIsShown()
{
    Screen* screen = startLesson();
    QVERIFY(screen);
    for (qsizetype i = 1; i < lessonScreens.size(); ++i) {
        const QString& next = lessonScreens[i];
        QTRY_VERIFY2(madeAhead(next), qPrintable(next));
        Screen* ahead = madeAhead(next);
        QVERIFY(!ahead->isVisible());
        QCOMPARE(ahead->size(), screen->size());
        QStringList existing{lessonScreens[i - 1], "frmStart"};
        existing.sort();
        QCOMPARE(Screen::existingScreens(), existing);

        screen = goOn(screen, next);
        QCOMPARE(screen, ahead);
        QVERIFY(!madeAhead(next));
    }
    // The orchestra screen opens no screen of the lesson: none is made (and the closed ones go).
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (const QString& name : lessonScreens)
        QVERIFY2(!madeAhead(name), qPrintable(name));
}

void tst_LessonRoad::aScreenMadeAheadGoesWithTheOneThatMadeIt()
{
    Screen* first = startLesson();
    QVERIFY(first);
    QTRY_VERIFY(madeAhead("frmOrkest2"));
    const QPointer<Screen> ahead = madeAhead("frmOrkest2");
    first->closeScreen();
    QTRY_VERIFY(ahead.isNull());
    QCOMPARE(Screen::existingScreens(), QStringList{"frmStart"});
}

void tst_LessonRoad::firstFocusFollowsTheTabOrder_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("focus");
    QTest::newRow("screen 1") << "frmOrkest1" << "cmdEinde";
    QTest::newRow("screen 2") << "frmOrkest2" << "cmdEinde";
    QTest::newRow("screen 3") << "frmOrkest3" << "cmdEinde";
    QTest::newRow("screen 4") << "frmOrkest3b" << "cmdLijst";
    QTest::newRow("screen 5") << "frmOrkest3c" << "cmdLijst";
    QTest::newRow("screen 6") << "frmOrkest4a" << "cmdEinde";
    QTest::newRow("orchestra") << "frmOrkest4" << "cmdEinde";
}

// Checks that a screen opens with the focus on the expected button although none of its controls
// can be reached with Tab, which means that the focus does not come from tabbing.
void tst_LessonRoad::firstFocusFollowsTheTabOrder()
{
    QFETCH(QString, screen);
    QFETCH(QString, focus);
    Screen* s = walkTo(screen);
    QVERIFY(s);
    QVERIFY(QTest::qWaitForWindowActive(s));
    QTRY_VERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QCOMPARE(QApplication::focusWidget()->window(), s);
    // No control of the lesson is a tab stop.
    for (QWidget* w : s->findChildren<QWidget*>())
        QVERIFY2(!(w->focusPolicy() & Qt::TabFocus), qPrintable(w->objectName()));
}

// The code is what the start screen's txtLijst must hold while the word list is open; it differs
// for each screen that can open the list. The last column marks the texts that are long enough to
// scroll.
void tst_LessonRoad::wordListComesBackToTheVeryScreenThatOpenedIt_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("screen 1") << "frmOrkest1" << "33" << false;
    QTest::newRow("screen 2") << "frmOrkest2" << "34" << false;
    QTest::newRow("screen 3") << "frmOrkest3" << "35" << true;
    QTest::newRow("screen 4") << "frmOrkest3b" << "36" << true;
    QTest::newRow("screen 5") << "frmOrkest3c" << "37" << true;
}

void tst_LessonRoad::wordListComesBackToTheVeryScreenThatOpenedIt()
{
    QFETCH(QString, screen);
    QFETCH(QString, code);
    QFETCH(bool, scrolls);
    Screen* lesson = walkTo(screen);
    QVERIFY(lesson);
    // The pointer is used again after the visit to the word list, which is sound only because the
    // lesson screen is kept; that it is the same object is checked before the bar is read again.
    QScrollBar* bar = control<TextArea>(lesson, "Text1")->verticalScrollBar();
    if (scrolls) {
        QVERIFY(bar->maximum() > 0);
        // Somewhere past the middle and at least 1, whatever the length: a maximum of 40 gives 21.
        // A text that jumped back to its top would therefore be noticed.
        bar->setValue(bar->maximum() / 2 + 1);
    }
    const int scrolled = bar->value();
    QCOMPARE(control<Button>(lesson, "cmdLijst")->text(), QString("&WOORDEN- LIJST"));

    QVERIFY(QTest::qWaitForWindowActive(lesson));
    log_.clear();
    pressAlt(lesson, 'w');
    QTRY_COMPARE(visibleScreens(), QStringList{"frmLijst"});
    QCOMPARE(start_->txtLijst->text(), code);
    QCOMPARE(start_->eenForm.data(), Screen::find("frmLijst"));
    QCOMPARE(Screen::find(screen), lesson);
    // Opening the word list may not even read the state of a player, so the full log is checked
    // and not just the commands.
    QVERIFY(log_.calls.isEmpty());

    click(control<Button>(Screen::find("frmLijst"), "cmdEinde"));
    QTRY_COMPARE(visibleScreens(), QStringList{screen});
    QCOMPARE(Screen::find(screen), lesson);
    QCOMPARE(bar->value(), scrolled);
    QVERIFY(!Screen::find("frmLijst"));

    // And the lesson goes on from there.
    QVERIFY(goOn(lesson, lessonScreens[lessonScreens.indexOf(screen) + 1]));
}

// While the word list is out, the hidden lesson screen holds no picture of itself; shown again
// it is painted whole: the green of its background and the blue of its title are on screen.
void tst_LessonRoad::hiddenLessonScreenLetsGoOfItsPixelsAndIsPaintedAgain()
{
    Screen* lesson = startLesson();
    QVERIFY(lesson);
    QVERIFY(QTest::qWaitForWindowExposed(lesson));
    QTRY_COMPARE(lesson->backingStore()->size(), lesson->size());

    click(control<Button>(lesson, "cmdLijst"));
    Screen* lijst = Screen::find("frmLijst");
    QVERIFY(lijst);
    QVERIFY(lesson->backingStore()->size().width() * lesson->backingStore()->size().height() <= 1);

    click(control<Button>(lijst, "cmdEinde"));
    QTRY_COMPARE(visibleScreens(), QStringList{"frmOrkest1"});
    QVERIFY(QTest::qWaitForWindowExposed(lesson));
    QTRY_COMPARE(lesson->backingStore()->size(), lesson->size());
    const QImage shown = lesson->screen()->grabWindow(lesson->winId()).toImage();
    QCOMPARE(shown.size(), lesson->size());
    QCOMPARE(shown.pixelColor(shown.width() - 2, shown.height() - 2), QColor(0xC0, 0xFF, 0xC0));
    const QRect title = control<QWidget>(lesson, "lblReken")->geometry().translated(
        control<QWidget>(lesson, "lblReken")->parentWidget()->mapTo(lesson, QPoint(0, 0)));
    bool blue = false;
    for (int x = title.left(); x <= title.right() && !blue; ++x)
        for (int y = title.top(); y <= title.bottom() && !blue; ++y)
            blue = shown.pixelColor(x, y) == QColor(0, 0, 0xFF);
    QVERIFY(blue);
}

void tst_LessonRoad::altWDoesNothingOnLessonScreen6()
{
    Screen* zes = walkTo("frmOrkest4a");
    QVERIFY(zes);
    // The lookup by name finds no such button on this screen, so Alt+W has nothing to trigger.
    QVERIFY(!control<Button>(zes, "cmdLijst"));
    QVERIFY(QTest::qWaitForWindowActive(zes));
    pressAlt(zes, 'w');
    // Nothing is expected to happen, so there is no condition to wait for; the pause gives a word
    // list that did open the time to show itself.
    QTest::qWait(300);
    QCOMPARE(visibleScreens(), QStringList{"frmOrkest4a"});
    QVERIFY(!Screen::find("frmLijst"));
}

QTEST_MAIN(tst_LessonRoad)
#include "tst_lessonroad.moc"
