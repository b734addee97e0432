#include "TestSupport.h"

#include "app/frmIntro.h"
#include "app/ProgramNames.h"
#include "kit/Program.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <vector>

// A monkey at the keyboard and the mouse: random clicks and key presses over the whole program,
// from its first screen as main() starts it, on the shipped data and a silent audio device. It
// answers the message boxes as randomly as it uses the screens. When the farewell ends the
// program, the program starts again from its first screen, until the actions are used up.
//
// After every action the program must be in a sane state: one screen visible and nothing else,
// or a message box over it, or the program ending in order. The resident memory is printed at
// intervals and must stop growing.
//
//   ROZ_MONKEY_ACTIONS  how many actions (1,000 when not set)
//   ROZ_MONKEY_SEED     the seed of the choices (1 when not set, so that the test command makes
//                       the same choices every time); printed at the start, so that a failure can be
//                       run again with the same choices (the program's own timers and the sound
//                       loader may still fall at other moments)
class tst_Monkey : public QObject {
    Q_OBJECT
private slots:
    void randomActionsOverEveryScreen();
};

namespace {

qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

constexpr qint64 MinActionsForMemoryCheck = 5000;

qint64 environmentNumber(const char* name, qint64 fallback)
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok ? value : fallback;
}

// Screens where there is nothing to do but wait for a timer: the monkey acts there at a child's
// pace instead of spending its actions on the wait.
bool isWaitingScreen(const QString& name)
{
    return name == QLatin1String("frmIntro") || name == QLatin1String("frmEinde");
}

class Monkey : public QObject {
public:
    Monkey(quint64 seed, qint64 actions)
        : random_(seed)
        , total_(actions)
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    }

    // One run of the program from its first screen, until it ends. False when the monkey
    // found the program in a state it must never be in.
    bool runProgramOnce()
    {
        ++starts_;
        (new frmIntro)->showScreen();
        timer_.start(0);
        const int status = QApplication::exec();
        timer_.stop();
        if (status != 0)
            fail(QStringLiteral("the program ended with status %1").arg(status));
        if (!Program::isEnding())
            fail(QStringLiteral("the event loop ended without the program's end"));
        Screen::closeAllScreens();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!Screen::existingScreens().isEmpty())
            fail(QStringLiteral("screens left after the end: ") + Screen::existingScreens().join(' '));
        Program::forgetEnd();
        return failure_.isEmpty();
    }

    bool done() const { return done_ >= total_ || !failure_.isEmpty(); }
    QString failure() const { return failure_; }
    qint64 actionsDone() const { return done_; }
    int starts() const { return starts_; }
    int farewells() const { return farewells_; }
    int messageBoxes() const { return boxes_; }
    QStringList screensSeen() const
    {
        QStringList names = seen_.values();
        names.sort();
        return names;
    }
    const std::vector<std::pair<qint64, qint64>>& memory() const { return memory_; }

    void noteMemory()
    {
        const qint64 kib = residentKiB();
        memory_.emplace_back(done_, kib);
        std::printf("monkey: %lld actions, %.1f s, resident %.1f MB, %d start(s), screens seen %lld\n",
                    done_, clock_.elapsed() / 1000.0, kib / 1024.0, starts_, qlonglong(seen_.size()));
        std::fflush(stdout);
    }

    void startClock() { clock_.start(); }

    int memoryInterval = 100;

private:
    void fail(const QString& what)
    {
        if (!failure_.isEmpty())
            return;
        failure_ = QStringLiteral("after action %1: %2\nlast actions:\n  %3")
                       .arg(done_)
                       .arg(what, QStringList(recent_.begin(), recent_.end()).join(QStringLiteral("\n  ")));
    }

    void note(const QString& action)
    {
        recent_.push_back(QStringLiteral("[%1] ").arg(visibleScreens().join(' ')) + action);
        if (recent_.size() > 25)
            recent_.pop_front();
    }

    // A message box is modal over its screen: it is the only thing that takes input.
    void tick()
    {
        if (Program::isEnding() || !failure_.isEmpty())
            return;
        checkSaneState();
        if (!failure_.isEmpty()) {
            Program::end();
            return;
        }
        if (done_ >= total_) {
            // The actions are used up: the program is ended as the system ends it.
            Program::end();
            return;
        }

        int pace = 0;
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++boxes_;
            // The next tick comes from the box's own event loop while this one waits in it.
            timer_.start(0);
            act(box, keyTarget(box));
        } else {
            Screen* screen = visibleScreen();
            if (screen) {
                seen_.insert(screen->objectName());
                if (isWaitingScreen(screen->objectName()))
                    pace = 100;
                timer_.start(pace);
                act(screen, keyTarget(screen));
            } else {
                timer_.start(pace);
            }
        }
        ++done_;
        if (done_ % memoryInterval == 0)
            noteMemory();
    }

    static Screen* visibleScreen()
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* screen = qobject_cast<Screen*>(w); screen && screen->isVisible())
                return screen;
        }
        return nullptr;
    }

    void checkSaneState()
    {
        const QStringList visible = visibleScreens();
        QStringList others;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !qobject_cast<Screen*>(w) && !qobject_cast<QMessageBox*>(w))
                others << QString::fromLatin1(w->metaObject()->className()) + ' ' + w->objectName();
        }
        if (visible.size() != 1)
            fail(QStringLiteral("visible screens: [%1]").arg(visible.join(' ')));
        else if (!others.isEmpty())
            fail(QStringLiteral("windows besides the screen: ") + others.join(QStringLiteral(", ")));
        if (visible.contains(QLatin1String("frmEinde")) && visible.size() == 1 && !sawFarewell_) {
            sawFarewell_ = true;
            ++farewells_;
        }
        if (!visible.contains(QLatin1String("frmEinde")))
            sawFarewell_ = false;
    }

    // Where a key goes: the widget with the focus in the active window, as on a real desktop.
    static QWidget* keyTarget(QWidget* window)
    {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->window() == window ? focus : window;
    }

    int pick(int below) { return int(random_.bounded(below)); }

    // The letters that the visible buttons answer to after Alt, and a few that nothing answers.
    QList<QChar> accessLetters(QWidget* window)
    {
        QList<QChar> letters;
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            const qsizetype amp = button->text().indexOf('&');
            if (button->isVisible() && amp >= 0 && amp + 1 < button->text().size())
                letters << button->text().at(amp + 1).toLower();
        }
        return letters;
    }

    void act(QWidget* window, QWidget* keys)
    {
        const int roll = pick(100);
        if (roll < 35) {
            clickControl(window);
        } else if (roll < 45) {
            const QPoint at(pick(std::max(1, window->width())), pick(std::max(1, window->height())));
            note(QStringLiteral("click at %1,%2 on %3").arg(at.x()).arg(at.y()).arg(window->objectName()));
            clickAt(window, at);
        } else if (roll < 62) {
            const QList<QChar> letters = accessLetters(window);
            const QChar letter = !letters.isEmpty() && pick(10) < 8 ? letters.at(pick(int(letters.size())))
                                                                     : QChar('a' + pick(26));
            note(QStringLiteral("Alt+%1 on %2").arg(letter).arg(window->objectName()));
            QTest::keyClick(keys, static_cast<Qt::Key>(Qt::Key_A + (letter.unicode() - 'a')), Qt::AltModifier);
        } else if (roll < 72) {
            const bool back = pick(3) == 0;
            note(QStringLiteral("%1 on %2").arg(QLatin1String(back ? "Shift+Tab" : "Tab"), keys->objectName()));
            QTest::keyClick(keys, back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
        } else if (roll < 79) {
            note(QStringLiteral("Enter on ") + keys->objectName());
            QTest::keyClick(keys, pick(2) ? Qt::Key_Return : Qt::Key_Enter);
        } else if (roll < 83) {
            note(QStringLiteral("Escape on ") + keys->objectName());
            QTest::keyClick(keys, Qt::Key_Escape);
        } else if (roll < 90) {
            static constexpr Qt::Key moves[] = {Qt::Key_Up,     Qt::Key_Down, Qt::Key_Left, Qt::Key_Right,
                                                Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End};
            const Qt::Key key = moves[pick(8)];
            note(QStringLiteral("key %1 on %2").arg(int(key), 0, 16).arg(keys->objectName()));
            QTest::keyClick(keys, key);
        } else {
            static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ1'-.");
            QString text;
            for (int i = 0, n = 1 + pick(8); i < n; ++i)
                text += letters.at(pick(int(letters.size())));
            if (pick(5) == 0)
                text += QChar(QChar::fromLatin1('\b'));
            note(QStringLiteral("type \"%1\" on %2").arg(text, keys->objectName()));
            for (const QChar c : text) {
                if (c == QLatin1Char('\b'))
                    QTest::keyClick(keys, Qt::Key_Backspace);
                else
                    QTest::keyClicks(keys, QString(c));
            }
        }
    }

    // A click somewhere inside one of the visible controls: buttons, pictures, lists, text boxes.
    void clickControl(QWidget* window)
    {
        QList<QWidget*> controls;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->isVisible() && w->isEnabled() && w->findChildren<QWidget*>().isEmpty() && !w->size().isEmpty())
                controls << w;
        }
        if (controls.isEmpty())
            return;
        QWidget* target = controls.at(pick(int(controls.size())));
        const QPoint at(pick(target->width()), pick(target->height()));
        const bool twice = pick(10) == 0;
        note(QStringLiteral("%1 %2 (%3) at %4,%5 on %6")
                 .arg(QLatin1String(twice ? "double click" : "click"), target->objectName(),
                      QLatin1String(target->metaObject()->className()))
                 .arg(at.x())
                 .arg(at.y())
                 .arg(window->objectName()));
        if (twice)
            QTest::mouseDClick(target, Qt::LeftButton, Qt::NoModifier, at);
        else
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, at);
    }

    QRandomGenerator random_;
    qint64 total_;
    qint64 done_ = 0;
    int starts_ = 0;
    int farewells_ = 0;
    int boxes_ = 0;
    bool sawFarewell_ = false;
    QTimer timer_;
    QElapsedTimer clock_;
    QSet<QString> seen_;
    std::deque<QString> recent_;
    QString failure_;
    std::vector<std::pair<qint64, qint64>> memory_;
};

} // namespace

void tst_Monkey::randomActionsOverEveryScreen()
{
    const qint64 actions = environmentNumber("ROZ_MONKEY_ACTIONS", 1000);
    const auto seed = quint64(environmentNumber("ROZ_MONKEY_SEED", 1));
    std::printf("monkey: seed %llu, %lld actions (again with ROZ_MONKEY_SEED=%llu ROZ_MONKEY_ACTIONS=%lld)\n",
                qulonglong(seed), actions, qulonglong(seed), actions);
    std::fflush(stdout);

    // The shipped sounds and word list, read from the current directory as the program reads them.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QStringLiteral(ROZ_SOURCE_DIR "/data")));
    Program::install(*qApp, ProgramNames);

    Monkey monkey(seed, actions);
    monkey.memoryInterval = int(std::max<qint64>(100, actions / 20));
    monkey.startClock();
    monkey.noteMemory();
    while (!monkey.done()) {
        if (!monkey.runProgramOnce())
            break;
    }
    monkey.noteMemory();
    QDir::setCurrent(previous);
    std::printf("monkey: %d start(s) of the program, %d farewell(s), %d message box action(s); screens seen: %s\n",
                monkey.starts(), monkey.farewells(), monkey.messageBoxes(), qPrintable(monkey.screensSeen().join(' ')));
    std::fflush(stdout);
    if (!monkey.failure().isEmpty())
        std::printf("monkey: seed %llu, %s\n", qulonglong(seed), qPrintable(monkey.failure()));
    QVERIFY2(monkey.failure().isEmpty(), "the program was found in a state it must never be in (see above)");
    QCOMPARE(monkey.actionsDone(), actions);

    // Memory stops growing: the last third of the run stays within the highest resident memory
    // of the first two thirds and a margin for the allocator's own ups and downs. A short run
    // is still meeting screens and sounds for the first time, so only a long one is judged.
    if (actions < MinActionsForMemoryCheck) {
        std::printf("monkey: memory is judged in runs of %lld actions or more\n", MinActionsForMemoryCheck);
        return;
    }
    const auto& memory = monkey.memory();
    QVERIFY(memory.size() >= 3);
    const auto cut = memory.begin() + qsizetype(memory.size() * 2 / 3);
    qint64 before = 0, after = 0;
    for (auto it = memory.begin(); it != cut; ++it)
        before = std::max(before, it->second);
    for (auto it = cut; it != memory.end(); ++it)
        after = std::max(after, it->second);
    const qint64 margin = std::max<qint64>(16 * 1024, before / 10);
    QVERIFY2(after <= before + margin,
             qPrintable(QStringLiteral("resident memory grew from %1 KiB to %2 KiB").arg(before).arg(after)));
}

QTEST_MAIN(tst_Monkey)
#include "tst_monkey.moc"
