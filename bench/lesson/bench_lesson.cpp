// Prints how fast the lesson answers the child:
// - from a click on "&Verder" to the next screen's first paint, for each step of the lesson;
// - from a click on an instrument picture of the orchestra screen to the Play on the sample player.
// Runs on the offscreen platform with SDL's silent audio device unless told otherwise, in the
// repository's data folder, so that the real samples are set.

#include "app/frmStart.h"
#include "lesson/frmOrkest4.h"
#include "ProgramBench.h"
#include "TestSupport.h"

#include "FirstPaint.h"
#include "Timing.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

QElapsedTimer clickClock;
double playedAfterMs = -1;

// The sample player, noting when it is told to play and how long it takes to take a file.
class TimedPlayer : public MediaPlayer {
public:
    using MediaPlayer::MediaPlayer;

    void Play() override
    {
        playedAfterMs = clickClock.nsecsElapsed() / 1e6;
        MediaPlayer::Play();
    }
};

// Clicks the button and waits for the first paint of the screen it opens.
double clickAndWaitForPaint(QWidget* button, const QString& next)
{
    FirstPaint painted;
    painted.screen = next;
    painted.clock = &clickClock;
    qApp->installEventFilter(&painted);
    clickClock.start();
    QTest::mouseClick(button, Qt::LeftButton);
    while (painted.paintedAfterMs < 0 && clickClock.elapsed() < 2000)
        QCoreApplication::processEvents();
    qApp->removeEventFilter(&painted);
    return painted.paintedAfterMs;
}

} // namespace

int main(int argc, char* argv[])
{
    setUpLikeTheProgram();
    QApplication app(argc, argv);
    useTheShippedData();

    frmStart::makeMediaPlayer = [](const QString& name, MediaPlayer::StoredState state) -> std::unique_ptr<MediaPlayer> {
        if (name == QLatin1String("MediaPlayer2"))
            return std::make_unique<TimedPlayer>(state);
        return std::make_unique<MediaPlayer>(state);
    };
    auto* start = new frmStart;
    start->loadWithoutShowing();
    start->showScreen();
    QTest::qWait(50);

    const QStringList road = lessonRoad();
    const int rounds = 40;
    const int clicksPerPicture = 10;
    std::map<QString, std::vector<double>> toPaint;
    std::vector<double> toPlay;
    int unpainted = 0;

    for (int round = 0; round < rounds; ++round) {
        start->findChild<Button*>(QStringLiteral("cmdMenu1"))->click();
        QTest::qWait(20);
        for (qsizetype i = 1; i < road.size(); ++i) {
            Screen* from = Screen::find(road[i - 1]);
            const double ms = clickAndWaitForPaint(from->findChild<QWidget*>(QStringLiteral("cmdEinde")), road[i]);
            if (ms < 0)
                ++unpainted;
            else
                toPaint[road[i]].push_back(ms);
            QTest::qWait(10);
        }
        auto* orkest = Screen::find<frmOrkest4>();
        if (round < clicksPerPicture) {
            for (const Instrument& row : Instrumenten) {
                auto* picture = orkest->findChild<QWidget*>(QLatin1String(row.picture));
                playedAfterMs = -1;
                clickClock.start();
                QTest::mouseClick(picture, Qt::LeftButton);
                toPlay.push_back(playedAfterMs);
            }
        }
        orkest->cmdEinde->click();
        QTest::qWait(10);
    }

    std::printf("click on \"Verder\" to the next screen's first paint, %d rounds (median / max):\n", rounds);
    std::vector<double> all;
    for (qsizetype i = 1; i < road.size(); ++i) {
        const std::vector<double>& ms = toPaint[road[i]];
        all.insert(all.end(), ms.begin(), ms.end());
        const Figures f = summarise(ms);
        std::printf("  to %-12s %7.2f / %7.2f ms\n", qPrintable(road[i]), f.median, f.max);
    }
    const Figures f = summarise(all);
    std::printf("  all steps       %7.2f / %7.2f ms   (aim: 16 ms)%s\n", f.median, f.max,
                unpainted ? "   some screens never painted!" : "");

    const Figures play = summarise(toPlay);
    std::printf("click on an instrument picture to Play, %zu clicks (median / max):\n", toPlay.size());
    std::printf("  %7.3f / %7.3f ms   (aim: 2 ms)\n", play.median, play.max);

    Screen::closeAllScreens();
    return 0;
}
