// Prints, for each of the eighteen pictures of the orchestra screen, the time from a click on it
// to the first sounding frame of its sample handed to the output: median and largest over ten
// clicks each, and over all of them. The physical floor is one output period.
// Runs the real screens on the offscreen platform with SDL's silent audio device unless told
// otherwise, in the repository's data folder, so that the shipped samples are played.

#include "app/frmStart.h"
#include "lesson/Instrumenten.h"
#include "sound/AudioEngine.h"
#include "sound/Mixer.h"
#include "ProgramBench.h"
#include "TestSupport.h"

#include "Timing.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

void click(const QString& screen, const char* button)
{
    Screen* from = Screen::find(screen);
    QWidget* target = from ? from->findChild<QWidget*>(QLatin1String(button)) : nullptr;
    if (!target) {
        std::printf("no %s on %s!\n", button, qPrintable(screen));
        std::exit(1);
    }
    QTest::mouseClick(target, Qt::LeftButton);
}

struct Heard {
    double ms = -1;    // until the mix that holds the first sounding frame was handed out; -1: silence
    int periodsLate = 0; // whole periods mixed after the click before the one that sounds
};

// Clicks the picture and returns when its sample was first heard, within a second.
Heard clickToSound(QWidget* picture)
{
    sound::Mixer& mixer = sound::AudioEngine::instance().mixer();
    const int period = sound::AudioEngine::instance().periodFrames();
    mixer.startCapture(std::size_t(mixer.sampleRate()) + 4 * period);
    struct Seen {
        double ms;
        std::uint64_t mixed;
    };
    std::vector<Seen> seen;
    seen.reserve(100000);
    QElapsedTimer clock;
    clock.start();
    // A period that may be being mixed as the click comes cannot hold its sound: the first period
    // begun after the click ends at most two periods past what was mixed before it.
    const std::uint64_t atClick = mixer.framesMixed() + period;
    QTest::mouseClick(picture, Qt::LeftButton);
    while (clock.elapsed() < 1000) {
        seen.push_back({clock.nsecsElapsed() / 1e6, mixer.framesMixed()});
        std::this_thread::sleep_for(20us);
    }
    const sound::Mixer::Capture capture = mixer.takeCapture();
    std::size_t first = 0;
    while (first < capture.stereo.size() / 2 && capture.stereo[2 * first] == 0 && capture.stereo[2 * first + 1] == 0)
        ++first;
    if (first == capture.stereo.size() / 2)
        return {};
    const std::uint64_t sounding = capture.firstFrame + first;
    for (const Seen& s : seen) {
        if (s.mixed > sounding)
            return {s.ms, sounding < atClick ? 0 : int((sounding - atClick) / period)};
    }
    return {};
}

} // namespace

int main(int argc, char* argv[])
{
    setUpLikeTheProgram();
    QApplication app(argc, argv);
    useTheShippedData();

    auto* start = new frmStart;
    start->loadWithoutShowing();
    start->showScreen();
    start->findChild<Button*>(QStringLiteral("cmdUit"))->click(); // the samples alone in the mix
    QTest::qWait(200);
    start->findChild<Button*>(QStringLiteral("cmdMenu1"))->click();
    const QStringList road = lessonRoad();
    for (qsizetype i = 0; i + 1 < road.size(); ++i) {
        click(road[i], "cmdEinde");
        QTest::qWait(150);
    }
    Screen* orkest = Screen::find(road.last());
    if (!orkest) {
        std::printf("the orchestra screen did not open!\n");
        return 1;
    }

    const sound::AudioEngine& engine = sound::AudioEngine::instance();
    std::printf("click on a picture to the first sounding frame handed to the output (%s, period %d frames = %.1f ms)\n",
                engine.hasDevice() ? "sound device" : "silent clock", engine.periodFrames(),
                engine.periodFrames() * 1000.0 / 44100);
    std::printf("ten clicks each (median / max):\n");
    const int runs = 10;
    std::mt19937 random(16);
    std::vector<double> all;
    std::vector<int> late(4);
    int silent = 0;
    for (const Instrument& row : Instrumenten) {
        QWidget* picture = orkest->findChild<QWidget*>(QLatin1String(row.picture));
        std::vector<double> ms;
        for (int run = 0; run < runs; ++run) {
            // Another picture first, so that each click sets a new file as a child's would.
            const Instrument& other = Instrumenten[(&row - Instrumenten.data() + 1) % Instrumenten.size()];
            QTest::mouseClick(orkest->findChild<QWidget*>(QLatin1String(other.picture)), Qt::LeftButton);
            frmStart::find()->MediaPlayer2->Stop();
            QTest::qWait(int(60 + random() % 40));
            const Heard heard = clickToSound(picture);
            if (heard.ms < 0) {
                ++silent;
                continue;
            }
            ms.push_back(heard.ms);
            ++late[std::min<std::size_t>(heard.periodsLate, late.size() - 1)];
        }
        if (ms.empty()) {
            std::printf("  %-24s never sounded\n", row.caption);
            continue;
        }
        all.insert(all.end(), ms.begin(), ms.end());
        const Figures f = summarise(ms);
        std::printf("  %-24s %6.1f / %6.1f ms\n", row.caption, f.median, f.max);
    }
    const Figures f = summarise(all);
    std::printf("  all eighteen             %6.1f / %6.1f ms   (aim: one period)%s\n", f.median, f.max,
                silent ? "   some clicks never sounded!" : "");
    std::printf("sounding in the first period begun after the click: %d of %zu; one period later: %d; two: %d; "
                "more: %d\n", late[0], all.size(), late[1], late[2], late[3]);
    Screen::closeAllScreens();
    return 0;
}
