// Prints how soon the orchestra screen shows all its pictures:
// - from opening the screen (made anew, as every visit makes it) to the end of its first paint,
//   all nineteen pictures included: the first time in the program's life, and the times after;
// - one whole repaint of the screen once it is shown (the pictures' images are ready).
// Each figure is given as wall-clock time and as processor time of the user-interface thread;
// on a busy machine the second is the one to trust. Runs on the offscreen platform; with
// QT_SCALE_FACTOR=2 at twice the density.

#include "app/frmStart.h"
#include "lesson/frmOrkest4.h"
#include "ProgramBench.h"

#include "Timing.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Timing {
    double wallMs;
    double cpuMs;
};

// Notes the time of every paint of a widget of the orchestra screen; the paint of the window
// control lying in front of all (the button) ends the screen's first paint.
class PaintWatch : public QObject {
public:
    const QElapsedTimer* clock = nullptr;
    double lastPaintMs = -1;
    bool frontPainted = false;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window()->objectName() == QLatin1String("frmOrkest4")) {
            lastPaintMs = clock->nsecsElapsed() / 1e6;
            frontPainted |= watched->objectName() == QLatin1String("cmdEinde");
        }
        return false;
    }
};

// Opens the orchestra screen and waits until it has painted itself whole.
Timing openAndPaint(frmStart* start)
{
    QElapsedTimer clock;
    PaintWatch watch;
    watch.clock = &clock;
    qApp->installEventFilter(&watch);
    clock.start();
    const double cpuStart = threadMs();
    auto* orkest = new frmOrkest4;
    orkest->showScreen();
    while (!watch.frontPainted && clock.elapsed() < 3000)
        QCoreApplication::processEvents();
    // The button's paint is quick; the end of the flush is what the child sees.
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&watch);
    const Timing took{watch.frontPainted ? clock.nsecsElapsed() / 1e6 : -1, threadMs() - cpuStart};
    start->showScreen();
    orkest->closeScreen();
    QTest::qWait(5);
    return took;
}

double repaintWhole()
{
    auto* orkest = new frmOrkest4;
    orkest->showScreen();
    if (!QTest::qWaitForWindowExposed(orkest))
        std::printf("the orchestra screen was never shown\n");
    QTest::qWait(20);
    std::vector<double> ms;
    for (int i = 0; i < 50; ++i) {
        QElapsedTimer clock;
        clock.start();
        orkest->repaint();
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    orkest->closeScreen();
    QTest::qWait(5);
    return summarise(ms).median;
}

} // namespace

int main(int argc, char* argv[])
{
    setUpLikeTheProgram();
    // The offscreen platform's screen: 800 x 600, or what QT_SCALE_FACTOR makes of it.
    QApplication app(argc, argv);
    useTheShippedData();

    auto* start = new frmStart;
    start->loadWithoutShowing();
    start->showScreen();
    QTest::qWait(50);

    const Timing first = openAndPaint(start);
    std::vector<double> laterWall, laterCpu;
    for (int i = 0; i < 30; ++i) {
        const Timing t = openAndPaint(start);
        laterWall.push_back(t.wallMs);
        laterCpu.push_back(t.cpuMs);
    }
    const Figures wall = summarise(laterWall);
    const Figures cpu = summarise(laterCpu);
    const double repaint = repaintWhole();

    std::printf("orchestra screen at device pixel ratio %.1f (wall clock; processor time of the interface thread):\n",
                app.devicePixelRatio());
    std::printf("  open to first whole paint, the first time   %7.2f ms; %7.2f ms\n", first.wallMs, first.cpuMs);
    std::printf("  open to first whole paint, the times after  median %7.2f ms, max %7.2f ms; median %7.2f ms, max %7.2f ms"
                " (%zu times; aim: 16 ms)\n",
                wall.median, wall.max, cpu.median, cpu.max, laterWall.size());
    std::printf("  whole repaint of the shown screen           median %7.2f ms\n", repaint);

    Screen::closeAllScreens();
    return 0;
}
