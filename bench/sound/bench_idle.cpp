// What the running program costs while it waits on the start screen: CPU of the whole process
// (per cent of one core, over 30 s) with the background music on, and after "&UIT" with the
// music off, when nothing sounds; then how soon the music sounds again after "&AAN".
//
// The real start screen on the offscreen platform, in the repository's data folder. SDL chooses
// the output as it would for the program: run with SDL_AUDIODRIVER=dummy for SDL's silent
// device, or on a desktop (or with a private PulseAudio) for a real one.

#include "app/frmStart.h"
#include "sound/AudioEngine.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <map>
#include <unistd.h>

namespace {

constexpr int kMeasureSeconds = 30;

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

// Runs the event loop as the program does while it waits for the child (QTest::qWait would wake
// every 10 ms).
void waitInTheEventLoop(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// CPU seconds of each thread of the process, by thread id ("name (id)").
std::map<QString, double> threadCpuSeconds()
{
    std::map<QString, double> seconds;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!comm.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
            continue;
        // The fields after the name in parentheses: utime and stime are the 12th and 13th.
        const QList<QByteArray> fields = stat.readAll().split(')').last().trimmed().split(' ');
        if (fields.size() > 12)
            seconds[QString::fromUtf8(comm.readAll().trimmed()) + " (" + task + ")"] = (fields[11].toLongLong() + fields[12].toLongLong()) / tick;
    }
    return seconds;
}

// Per cent of one core that the whole process used while the event loop ran for the time given,
// and each thread's share of it.
double cpuWhileWaiting(int seconds)
{
    QElapsedTimer clock;
    clock.start();
    const double before = processCpuSeconds();
    const std::map<QString, double> threadsBefore = threadCpuSeconds();
    waitInTheEventLoop(seconds * 1000);
    const double elapsed = clock.nsecsElapsed() / 1e9;
    for (const auto& [thread, cpu] : threadCpuSeconds()) {
        const auto earlier = threadsBefore.find(thread);
        const double used = cpu - (earlier != threadsBefore.end() ? earlier->second : 0.0);
        if (used > 0)
            std::printf("    thread %-28s %6.3f%%\n", qPrintable(thread), 100.0 * used / elapsed);
    }
    return 100.0 * (processCpuSeconds() - before) / elapsed;
}

const char* outputState()
{
    const sound::AudioEngine& engine = sound::AudioEngine::instance();
    if (engine.isResting())
        return engine.hasDevice() ? "resting, device kept" : "resting, device closed";
    return engine.hasDevice() ? "playing on the device" : "playing on the silent clock";
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QDir::setCurrent(QStringLiteral(ROZ_SOURCE_DIR "/data"));

    auto* start = new frmStart;
    start->loadWithoutShowing(); // starts the background music
    start->showScreen();
    sound::AudioEngine& engine = sound::AudioEngine::instance();
    std::printf("Output: %s (%d frames a period at %d Hz)\n\n", SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "none",
                engine.periodFrames(), engine.mixer().sampleRate());

    waitInTheEventLoop(3000);
    const double musicOn = cpuWhileWaiting(kMeasureSeconds);
    std::printf("Music on:  %6.3f%% of a core over %d s (%s)\n", musicOn, kMeasureSeconds, outputState());

    start->findChild<Button*>(QStringLiteral("cmdUit"))->click();
    waitInTheEventLoop(3000);
    const double musicOff = cpuWhileWaiting(kMeasureSeconds);
    std::printf("Music off: %6.3f%% of a core over %d s (%s at the end)\n", musicOff, kMeasureSeconds, outputState());

    // "&AAN" after the long quiet: the device is opened again and the track starts.
    const std::uint64_t mixed = engine.mixer().framesMixed();
    QElapsedTimer clock;
    clock.start();
    start->findChild<Button*>(QStringLiteral("cmdAan"))->click();
    while (engine.mixer().framesMixed() == mixed && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    std::printf("\"&AAN\" after %d s of quiet: the first period mixed %.1f ms after the click (%s)\n", kMeasureSeconds + 3,
                clock.nsecsElapsed() / 1e6, outputState());

    Screen::closeAllScreens();
    return 0;
}
