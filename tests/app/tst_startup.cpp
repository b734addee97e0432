#include "TestSupport.h"

#include "app/frmInleiding.h"
#include "app/frmIntro.h"
#include "app/frmStart.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

// The road from the program start to the start screen.
class tst_Startup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void splashHandsOverAfter3000msWithTheStartScreenLoadedBehindTheIntroduction();
    void clicksAndKeysOnTheSplashChangeNothing();
    void verderShowsTheStartScreenWithTheCursorInTheNameBox_data();
    void verderShowsTheStartScreenWithTheCursorInTheNameBox();
    void introductionTextIsFixedAndBrokenByItsOwnLines();

private:
    void reachIntroduction();

    PlayerLog log_;
    std::unique_ptr<DataFolder> data_;
};

void tst_Startup::init()
{
    log_ = {};
    recordPlayersInto(log_);
    data_ = std::make_unique<DataFolder>();
}

void tst_Startup::cleanup()
{
    closeAllScreens();
    data_.reset();
}

void tst_Startup::reachIntroduction()
{
    (new frmIntro)->showScreen();
    QTRY_VERIFY_WITH_TIMEOUT(Screen::find("frmInleiding") && !Screen::find("frmIntro"), 60000);
}

void tst_Startup::splashHandsOverAfter3000msWithTheStartScreenLoadedBehindTheIntroduction()
{
    QStringList visibleWhenMusicStarted;
    log_.onPlay = [&] {
        if (visibleWhenMusicStarted.isEmpty())
            visibleWhenMusicStarted = visibleScreens();
    };

    QElapsedTimer clock;
    clock.start();
    (new frmIntro)->showScreen();
    QCOMPARE(visibleScreens(), QStringList{"frmIntro"});
    QVERIFY(!Screen::find("frmStart"));

    QTRY_VERIFY_WITH_TIMEOUT(Screen::find("frmInleiding"), 60000);
    QVERIFY2(clock.elapsed() >= 2900, qPrintable(QString::number(clock.elapsed())));

    // The introduction was on screen, in front of the splash, while the start screen's load
    // step started the music; the splash went only after that.
    QCOMPARE(visibleWhenMusicStarted, (QStringList{"frmInleiding", "frmIntro"}));
    QTRY_COMPARE(visibleScreens(), QStringList{"frmInleiding"});

    auto* start = frmStart::find();
    QVERIFY(start);
    QVERIFY(!start->isVisible());
    QVERIFY(start->isLoaded());
    QCOMPARE(start->txtMuziek->text(), QString("1"));
    QCOMPARE(log_.commands(), (QStringList{"MediaPlayer1.FileName " + data_->programPath("\\Geluid\\radetsky.mid"),
                                           "MediaPlayer1.Play"}));
}

void tst_Startup::clicksAndKeysOnTheSplashChangeNothing()
{
    auto* splash = new frmIntro;
    splash->showScreen();
    QVERIFY(!splash->windowFlags().testFlag(Qt::WindowTitleHint));
    click(splash);
    QTest::keyClick(splash, Qt::Key_Escape);
    QTest::keyClick(splash, Qt::Key_Return);
    QTest::keyClick(splash, Qt::Key_V, Qt::AltModifier);
    splash->close();  // a close request of the window system
    QTest::qWait(200);
    QCOMPARE(visibleScreens(), QStringList{"frmIntro"});
    QTRY_VERIFY_WITH_TIMEOUT(Screen::find("frmInleiding"), 60000);
}

void tst_Startup::verderShowsTheStartScreenWithTheCursorInTheNameBox_data()
{
    QTest::addColumn<bool>("withAccessKey");
    QTest::newRow("click") << false;
    QTest::newRow("Alt+V") << true;
}

void tst_Startup::verderShowsTheStartScreenWithTheCursorInTheNameBox()
{
    QFETCH(bool, withAccessKey);
    reachIntroduction();
    auto* inleiding = Screen::find("frmInleiding");
    QVERIFY(QTest::qWaitForWindowActive(inleiding));
    auto* verder = control<Button>(inleiding, "cmdEinde");
    QCOMPARE(verder->text(), QString("&Verder"));

    if (withAccessKey)
        pressAlt(inleiding, 'v');
    else
        click(verder);

    QTRY_COMPARE(visibleScreens(), QStringList{"frmStart"});
    auto* start = frmStart::find();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(control<TextBox>(start, "txtNaam")));
    QVERIFY(!Screen::find("frmInleiding"));
    QVERIFY(start->isMaximized());
    // The load step ran once, at the splash's timer: the music was started once.
    QCOMPARE(log_.commands().count("MediaPlayer1.Play"), 1);
}

void tst_Startup::introductionTextIsFixedAndBrokenByItsOwnLines()
{
    reachIntroduction();
    auto* text = control<TextArea>(Screen::find("frmInleiding"), "Text1");
    const QString content = text->text();
    QCOMPARE(content.count("\r\n"), 18);
    QVERIFY(content.endsWith("wondere wereld van de muziek.\r\n"));
    QVERIFY(content.startsWith("Leven zonder muziek ? Leven zonder radio, CD, muziekprogramma, orkest, "));
    QVERIFY(content.contains(QChar(0x2026)));
    QCOMPARE(content.count('\n'), 18);
    QCOMPARE(content.count('\r'), 18);
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(text->lineWrapMode(), QPlainTextEdit::NoWrap);

    // Typing does not change it.
    text->setFocus();
    QTest::keyClicks(text, "abc");
    QCOMPARE(text->text(), content);

    // Every line fits the box at this size: nothing is cut off at the right.
    const QStringList lines = content.split("\r\n");
    const int room = text->viewport()->width() - 2 * static_cast<int>(text->document()->documentMargin());
    for (const QString& line : lines)
        QVERIFY2(text->fontMetrics().horizontalAdvance(line) <= room, qPrintable(line));
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
