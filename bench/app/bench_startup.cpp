// Prints how fast the program comes up and changes screens:
// - from process start to the splash's first paint, against a bare Qt Widgets window;
// - from a click on the introduction's "&Verder" to the start screen's first paint.
// Run it with QT_QPA_PLATFORM=offscreen, or on a desktop.

#include "app/frmInleiding.h"
#include "app/frmIntro.h"
#include "app/frmStart.h"
#include "FirstPaint.h"
#include "app/ProgramNames.h"
#include "kit/Program.h"
#include "Timing.h"

#include <QApplication>
#include <QLabel>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Ends the process at the first paint of the watched window, telling the parent so.
class EndAtFirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            std::puts("painted");
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }
};

int child(int argc, char* argv[], const QByteArray& mode)
{
    QApplication app(argc, argv);
    EndAtFirstPaint watcher;
    if (mode == "--bare" || mode == "--text") {
        // A text is the first use of the fonts, which costs the same in any program.
        QWidget* window = mode == "--bare" ? new QWidget : new QLabel(QStringLiteral("Rozuvururi"));
        window->installEventFilter(&watcher);
        window->show();
    } else {
        Program::install(app, ProgramNames);
        auto* splash = new frmIntro;
        splash->installEventFilter(&watcher);
        splash->showScreen();
    }
    return QApplication::exec();
}

Figures timeStartUp(const QString& self, const QString& mode, int runs)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        QElapsedTimer clock;
        clock.start();
        process.start(self, {mode});
        process.waitForReadyRead(10000);
        ms.push_back(clock.nsecsElapsed() / 1e6);
        process.waitForFinished(5000);
    }
    return summarise(ms);
}

Figures timeScreenChange(int runs)
{
    QTemporaryDir data;
    QDir::setCurrent(data.path());
    auto* start = new frmStart;
    start->loadWithoutShowing();

    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        start->hideScreen();
        auto* inleiding = new frmInleiding;
        inleiding->showScreen();
        QTest::qWait(30);

        QElapsedTimer clock;
        FirstPaint painted;
        painted.screen = QStringLiteral("frmStart");
        painted.clock = &clock;
        qApp->installEventFilter(&painted);
        clock.start();
        inleiding->findChild<QPushButton*>("cmdEinde")->click();
        while (painted.paintedAfterMs < 0 && clock.elapsed() < 2000)
            QCoreApplication::processEvents();
        qApp->removeEventFilter(&painted);
        ms.push_back(painted.paintedAfterMs);
    }
    Screen::closeAllScreens();
    return summarise(ms);
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && QByteArray(argv[1]).startsWith("--"))
        return child(argc, argv, argv[1]);

    QApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const int runs = 15;

    const Figures bare = timeStartUp(self, QStringLiteral("--bare"), runs);
    const Figures text = timeStartUp(self, QStringLiteral("--text"), runs);
    const Figures splash = timeStartUp(self, QStringLiteral("--splash"), runs);
    std::printf("process start to first paint, %d runs (median / max):\n", runs);
    std::printf("  bare Qt Widgets window       %7.1f / %7.1f ms\n", bare.median, bare.max);
    std::printf("  bare window with one text    %7.1f / %7.1f ms\n", text.median, text.max);
    std::printf("  splash frmIntro              %7.1f / %7.1f ms   (%.2f x bare, %.2f x bare with text)\n",
                splash.median, splash.max, splash.median / bare.median, splash.median / text.median);

    const Figures change = timeScreenChange(30);
    std::printf("click on \"Verder\" to the start screen's first paint, 30 runs (median / max):\n");
    std::printf("  %7.2f / %7.2f ms\n", change.median, change.max);
    return 0;
}
