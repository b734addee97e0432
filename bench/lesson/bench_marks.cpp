// The marks of the orchestra screen while the conductor's overture plays: for each marked picture,
// the offset from a stretch of its part's first frame at the output to the first paint of its
// mark, and from the part's release to the first paint without it (median and largest, in ms);
// then the processor time of the whole program while the overture plays on the screen, with the
// marks (a click on the conductor) and without them (the same calls on the player, without the
// click), in turns in the same run.
//
// A frame is at the output the output's delay (AudioEngine::outputDelayFrames) after the mixer
// made it: the last frame of a mix when the mix was handed out, the others before it, one frame
// time apart. The mix's hand-overs are watched from a thread of the benchmark.
// Runs the real screens on the offscreen platform with SDL's silent audio device unless told
// otherwise, in the repository's data folder, so that the shipped overture is played.

#include "app/Hub.h"
#include "app/frmStart.h"
#include "lesson/Instrumenten.h"
#include "lesson/PartPictures.h"
#include "lesson/PictureMark.h"
#include "sound/AudioEngine.h"
#include "sound/FileKind.h"
#include "sound/MediaPlayer.h"
#include "sound/MidiParts.h"
#include "sound/Mixer.h"
#include "sound/SoundSource.h"
#include "ProgramBench.h"

#include "Timing.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point origin, Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(t - origin).count();
}

// Runs the event loop for `ms` as the program does (QTest::qWait sleeps between its rounds).
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

Screen* walkToTheOrchestra()
{
    auto* start = new frmStart;
    start->loadWithoutShowing();
    start->showScreen();
    start->findChild<Button*>(QStringLiteral("cmdUit"))->click(); // the overture alone in the mix
    QTest::qWait(200);
    start->findChild<Button*>(QStringLiteral("cmdMenu1"))->click();
    for (const char* screen : {"frmOrkest1", "frmOrkest2", "frmOrkest3", "frmOrkest3b", "frmOrkest3c", "frmOrkest4a"}) {
        Screen* from = Screen::find(QLatin1String(screen));
        if (!from)
            return nullptr;
        from->findChild<Button*>(QStringLiteral("cmdEinde"))->click();
        QTest::qWait(150);
    }
    return Screen::find(QStringLiteral("frmOrkest4"));
}

// Notes the first paint of each mark after it changed, on the clock.
class MarkPaints : public QObject {
public:
    struct Paint {
        Clock::time_point at;
        bool marked;
    };
    std::map<QString, std::vector<Paint>> paints; // by picture

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        auto* mark = qobject_cast<PictureMark*>(watched);
        if (!mark)
            return false;
        std::vector<Paint>& seen = paints[mark->picture()->objectName()];
        const bool unchanged = seen.empty() ? !mark->isMarked() : seen.back().marked == mark->isMarked();
        if (!unchanged)
            seen.push_back({Clock::now(), mark->isMarked()});
        return false;
    }
};

// When each mix was handed out: framesMixed() and the time it was first seen.
struct MixWatch {
    struct Seen {
        Clock::time_point at;
        std::uint64_t mixed;
    };
    std::vector<Seen> seen;
    std::atomic<bool> stop = false;
    std::thread thread;

    void start()
    {
        seen.reserve(2'000'000);
        thread = std::thread([this] {
            const sound::Mixer& mixer = sound::AudioEngine::instance().mixer();
            std::uint64_t last = ~std::uint64_t(0);
            while (!stop.load()) {
                const std::uint64_t mixed = mixer.framesMixed();
                if (mixed != last && seen.size() < seen.capacity()) {
                    seen.push_back({Clock::now(), mixed});
                    last = mixed;
                }
                std::this_thread::sleep_for(50us);
            }
        });
    }
    void end()
    {
        stop = true;
        thread.join();
    }
    // The time frame `frame` is at the output, `delay` frames after the mixer made it: the last
    // frame of each mix was made when the mix was handed out, and the frames are played one after
    // the other.
    std::optional<Clock::time_point> atOutput(std::uint64_t frame, int delay, int rate) const
    {
        const auto after = std::upper_bound(seen.begin(), seen.end(), frame,
                                            [](std::uint64_t f, const Seen& s) { return f < s.mixed; });
        if (after == seen.end() || after == seen.begin())
            return std::nullopt;
        const double frames = double(delay) - double(after->mixed - frame);
        return after->at + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(frames / rate));
    }
};

struct Offsets {
    std::vector<double> on;
    std::vector<double> off;
    int missed = 0;
};

void printFigures(const char* name, const std::vector<double>& ms)
{
    if (ms.empty()) {
        std::printf(" %s      -", name);
        return;
    }
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    const double largest = std::abs(sorted.front()) > std::abs(sorted.back()) ? sorted.front() : sorted.back();
    std::printf(" %s %+6.1f / %+6.1f", name, sorted[sorted.size() / 2], largest);
}

// The offset of the paint nearest to `at` that shows `marked`, within half a second.
std::optional<double> nearestPaint(const std::vector<MarkPaints::Paint>& paints, bool marked, Clock::time_point at)
{
    std::optional<double> best;
    for (const MarkPaints::Paint& paint : paints) {
        if (paint.marked != marked)
            continue;
        const double offset = msSince(at, paint.at);
        if (std::abs(offset) < 500 && (!best || std::abs(offset) < std::abs(*best)))
            best = offset;
    }
    return best;
}

void measureOffsets(Screen* orkest, const QString& overture, int seconds)
{
    sound::AudioEngine& engine = sound::AudioEngine::instance();
    sound::Mixer& mixer = engine.mixer();
    const int rate = mixer.sampleRate();
    QString error;
    std::optional<sound::MidiSequence> sequence = sound::readMidiFile({overture, sound::SoundKind::Midi}, rate, error);
    if (!sequence) {
        std::printf("cannot read the overture: %s\n", qPrintable(error));
        std::exit(1);
    }
    const sound::MidiParts parts = sound::partsOf(*sequence);
    std::uint64_t firstNote = ~std::uint64_t(0);
    for (const sound::MidiPart& part : parts.parts)
        firstNote = std::min(firstNote, part.sounding.front().from);
    const std::vector<PictureTimeline> timeline = markTimeline(parts, rate);

    MarkPaints paints;
    qApp->installEventFilter(&paints);
    MixWatch watch;
    watch.start();
    mixer.startCapture(std::size_t(rate) * std::size_t(seconds + 2));
    QTest::mouseClick(orkest->findChild<QWidget*>(QLatin1String(Dirigent.picture)), Qt::LeftButton);
    runFor(seconds * 1000);
    const sound::Mixer::Capture capture = mixer.takeCapture();
    watch.end();
    qApp->removeEventFilter(&paints);
    samplePlayer().Stop();

    std::size_t first = 0;
    while (first < capture.stereo.size() / 2 && capture.stereo[2 * first] == 0 && capture.stereo[2 * first + 1] == 0)
        ++first;
    if (first == capture.stereo.size() / 2) {
        std::printf("the overture never sounded!\n");
        std::exit(1);
    }
    const std::uint64_t firstMixed = capture.firstFrame + first;
    const std::uint64_t heardFrames = firstMixed + std::uint64_t(seconds - 1) * std::uint64_t(rate);
    // Pass frame -> the time it is at the output.
    const auto atOutput = [&](std::uint64_t frame) -> std::optional<Clock::time_point> {
        const std::uint64_t mixed = firstMixed + (frame - firstNote);
        if (mixed > heardFrames)
            return std::nullopt;
        return watch.atOutput(mixed, engine.outputDelayFrames(), rate);
    };

    std::printf("mark first painted after its part's first frame at the output, and unmarked after its release, ms\n"
                "(output delay %d frames = %.1f ms, period %d frames; median / largest; n = stretches of sound)\n",
                engine.outputDelayFrames(), 1000.0 * engine.outputDelayFrames() / rate, engine.periodFrames());
    Offsets all;
    for (const PictureTimeline& picture : timeline) {
        Offsets own;
        const std::vector<MarkPaints::Paint>& seen = paints.paints[QLatin1String(picture.picture)];
        for (const sound::MidiPart::Span& span : picture.marked) {
            const std::optional<Clock::time_point> on = atOutput(span.from);
            const std::optional<Clock::time_point> off = atOutput(span.to);
            if (!on || !off)
                continue;
            const std::optional<double> onOffset = nearestPaint(seen, true, *on);
            const std::optional<double> offOffset = nearestPaint(seen, false, *off);
            if (onOffset)
                own.on.push_back(*onOffset);
            if (offOffset)
                own.off.push_back(*offOffset);
            own.missed += !onOffset + !offOffset;
        }
        std::printf("  %-12s n=%3zu", picture.picture, own.on.size());
        printFigures("on", own.on);
        printFigures("   off", own.off);
        std::printf("%s\n", own.missed ? qPrintable(QStringLiteral("   %1 not painted!").arg(own.missed)) : "");
        all.on.insert(all.on.end(), own.on.begin(), own.on.end());
        all.off.insert(all.off.end(), own.off.begin(), own.off.end());
        all.missed += own.missed;
    }
    std::printf("  %-12s n=%3zu", "all", all.on.size());
    printFigures("on", all.on);
    printFigures("   off", all.off);
    std::printf("   (aim: within 30 ms either way)%s\n", all.missed ? "   some changes were never painted!" : "");
}

// Processor time of the whole program, in percent of one core, while the overture plays for
// `seconds` after its first second.
double cpuWhileTheOverturePlays(Screen* orkest, const QString& overture, bool marks, int seconds)
{
    if (marks) {
        QTest::mouseClick(orkest->findChild<QWidget*>(QLatin1String(Dirigent.picture)), Qt::LeftButton);
    } else {
        // The calls that a click makes on the player, without the screen that follows them.
        MediaPlayer& player = samplePlayer();
        player.Stop();
        player.setPlayCount(1);
        player.setFileName(overture);
        player.Play();
    }
    runFor(1000);
    const double before = processCpuSeconds();
    const auto from = Clock::now();
    runFor(seconds * 1000);
    const double used = processCpuSeconds() - before;
    const double wall = msSince(from, Clock::now()) / 1000;
    samplePlayer().Stop();
    QTest::qWait(300);
    return 100 * used / wall;
}

} // namespace

int main(int argc, char* argv[])
{
    setUpLikeTheProgram();
    QApplication app(argc, argv);
    useTheShippedData();
    Screen* orkest = walkToTheOrchestra();
    if (!orkest) {
        std::printf("the orchestra screen did not open!\n");
        return 1;
    }
    orkest->resize(1024, 749);
    QTest::qWait(300);
    const QString overture = QDir::current().absoluteFilePath(QStringLiteral("Geluid/OuvFigaro.mid"));
    const sound::AudioEngine& engine = sound::AudioEngine::instance();
    std::printf("the conductor's overture on the orchestra screen at %dx%d (%s)\n", orkest->width(), orkest->height(),
                engine.hasDevice() ? "sound device" : "silent clock");

    measureOffsets(orkest, overture, 40);

    constexpr int kSeconds = 15;
    std::vector<double> with, without;
    for (int turn = 0; turn < 2; ++turn) {
        with.push_back(cpuWhileTheOverturePlays(orkest, overture, true, kSeconds));
        without.push_back(cpuWhileTheOverturePlays(orkest, overture, false, kSeconds));
    }
    const double withMarks = (with[0] + with[1]) / 2;
    const double withoutMarks = (without[0] + without[1]) / 2;
    std::printf("processor time of the program while the overture plays, %% of one core (%d s each, two turns):\n"
                "  with the marks %.2f (%.2f, %.2f)   without %.2f (%.2f, %.2f)   marks add %+.2f (aim: at most 1)\n",
                kSeconds, withMarks, with[0], with[1], withoutMarks, without[0], without[1], withMarks - withoutMarks);
    Screen::closeAllScreens();
    return 0;
}
