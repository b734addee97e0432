#include "TestSupport.h"

#include "app/frmStart.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

namespace {

// What a window manager does to a screen, as the program sees it arrive from the window system.
enum class Step {
    TellsUnmaximised,  // the new state alone, the size still the maximised one (KWin's restore begins so)
    GivesRestoreSize,  // the size it restores to (KWin's restore ends so)
    Restores,          // the restore size first, then the state
    TellsMaximised,
    GivesMaximisedSize,
    Minimises,
    ShrinksAgain,      // a size of its own again: it will not have the screen filled
    Moves,             // the user drags the screen
};

// Delivers what the window system has queued, and what the screen asked of it in answer.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// The window manager's word on the screen's state, as it comes from the window system; its
// size stays as it is.
void tellState(QWidget* screen, Qt::WindowStates state)
{
    const Qt::WindowStates before = screen->windowState();
    screen->overrideWindowState(state);
    QWindowStateChangeEvent change(before);
    QSpontaneKeyEvent::setSpontaneous(&change);
    QApplication::instance()->notify(screen, &change);
}

// The offscreen platform takes no size for a window it holds maximised. The screen is left
// maximised in its own eyes and in its place, while the platform holds it normal: every size
// then comes to the screen from the window system, as a window manager's would.
void holdMaximisedInThePlatformsNormalState(QWidget* screen)
{
    const QRect maximised = screen->geometry();
    screen->overrideWindowState(Qt::WindowNoState);
    screen->windowHandle()->setWindowStates(Qt::WindowNoState);
    settle();
    screen->windowHandle()->setGeometry(maximised);
    settle();
    screen->overrideWindowState(Qt::WindowMaximized);
}

// How many times the screen filled the room itself.
class Fills {
public:
    Fills()
    {
        previous() = qInstallMessageHandler(&Fills::count);
        QLoggingCategory::setFilterRules(QStringLiteral("rozuvururi.screens.debug=true"));
        counted() = 0;
    }
    ~Fills()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(previous());
    }
    int count() const { return counted(); }

private:
    static int& counted()
    {
        static int fills = 0;
        return fills;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void count(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        counted() += message.contains(QLatin1String("filling"));
        previous()(type, context, message);
    }
};

} // namespace

Q_DECLARE_METATYPE(QList<Step>)

// A screen that the window manager un-maximises fills the screen's room again, once for each
// state change, whatever order the state and the size come in; a window manager that will not
// have it so is not fought, a screen the user moves is left where it goes, and minimised stays
// minimised.
class tst_WindowManager : public QObject, StartScreenFixture {
    Q_OBJECT
private slots:
    void init() { QVERIFY(setUpStartScreen()); }
    void cleanup() { tearDownStartScreen(); }

    void unmaximisedScreenFillsTheRoomOnce_data();
    void unmaximisedScreenFillsTheRoomOnce();
};

void tst_WindowManager::unmaximisedScreenFillsTheRoomOnce_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<int>("fills");
    QTest::addColumn<bool>("fillsTheRoom");
    using enum Step;
    QTest::newRow("state, then size (KWin)") << QList<Step>{TellsUnmaximised, GivesRestoreSize} << 1 << true;
    QTest::newRow("size, then state") << QList<Step>{Restores} << 1 << true;
    QTest::newRow("refused after the state") << QList<Step>{TellsUnmaximised, GivesRestoreSize, ShrinksAgain} << 1 << false;
    QTest::newRow("refused after the size") << QList<Step>{Restores, ShrinksAgain} << 1 << false;
    QTest::newRow("several states in a row")
        << QList<Step>{TellsUnmaximised, TellsUnmaximised, TellsUnmaximised, GivesRestoreSize, ShrinksAgain} << 1 << false;
    // The restore's size comes after the state that maximises it again.
    QTest::newRow("restored and maximised again")
        << QList<Step>{TellsUnmaximised, TellsMaximised, GivesRestoreSize, GivesMaximisedSize} << 0 << true;
    QTest::newRow("moved by the user") << QList<Step>{Moves} << 0 << false;
    QTest::newRow("minimised, a size while so") << QList<Step>{Minimises, ShrinksAgain} << 0 << false;
}

void tst_WindowManager::unmaximisedScreenFillsTheRoomOnce()
{
    QFETCH(QList<Step>, steps);
    QFETCH(int, fills);
    QFETCH(bool, fillsTheRoom);
    settle();
    const QRect maximised = start_->geometry();
    const QMargins frame(start_->geometry().left() - start_->frameGeometry().left(),
                         start_->geometry().top() - start_->frameGeometry().top(),
                         start_->frameGeometry().right() - start_->geometry().right(),
                         start_->frameGeometry().bottom() - start_->geometry().bottom());
    const QRect room = start_->screen()->availableGeometry().marginsRemoved(frame);
    QCOMPARE(maximised, room);
    holdMaximisedInThePlatformsNormalState(start_);
    QCOMPARE(start_->geometry(), room);
    // KWin restores a window that was never smaller to two thirds of the room, in its corner.
    const QRect restored(room.topLeft(), room.size() * 2 / 3);
    const Fills filled;
    for (Step step : steps) {
        switch (step) {
        case Step::TellsUnmaximised:
            tellState(start_, Qt::WindowNoState);
            break;
        case Step::GivesRestoreSize:
        case Step::ShrinksAgain:
            start_->windowHandle()->setGeometry(restored);
            break;
        case Step::Restores:
            start_->windowHandle()->setGeometry(restored);
            settle();
            tellState(start_, Qt::WindowNoState);
            break;
        case Step::TellsMaximised:
            tellState(start_, Qt::WindowMaximized);
            break;
        case Step::GivesMaximisedSize:
            start_->windowHandle()->setGeometry(room);
            break;
        case Step::Minimises:
            tellState(start_, Qt::WindowMinimized);
            break;
        case Step::Moves:
            start_->windowHandle()->setGeometry(start_->geometry().translated(40, 30));
            break;
        }
        settle();
    }
    QCOMPARE(filled.count(), fills);
    QCOMPARE(start_->geometry() == room, fillsTheRoom);
}

QTEST_MAIN(tst_WindowManager)
#include "tst_windowmanager.moc"
