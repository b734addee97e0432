// Prints the program's resident memory at each point of a full run: the start screen with the
// background music, every screen of the lesson, each instrument and the conductor on the
// orchestra screen, the word list with its help, the information screens; then after each of
// several more lessons, to show that nothing grows; and the highest the process ever took.
// Runs the real screens on the offscreen platform with SDL's silent audio device, in the
// repository's data folder, so that the shipped sounds, pictures and word list are used.

#include "app/frmStart.h"
#include "app/ProgramNames.h"
#include "kit/Program.h"
#include "lesson/Instrumenten.h"
#include "lesson/frmOrkest4.h"
#include "sound/AudioEngine.h"
#include "ProgramBench.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

constexpr double kAimMegabytes = 100;
double highest = 0;

double residentMegabytes()
{
    long size = 0;
    long pages = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &size, &pages) != 2)
            pages = 0;
        std::fclose(statm);
    }
    return pages * double(sysconf(_SC_PAGESIZE)) / (1024 * 1024);
}

// A figure in kB of /proc/self/status, in MB.
double statusMegabytes(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toDouble() / 1024;
    }
    return 0;
}

// The most the process has held at any moment, between the points printed as well.
double peakMegabytes()
{
    return statusMegabytes("VmHWM");
}

// Lets the loader prepare what it was given and the sound play for a while, then notes the
// memory; prints it unless `where` is null.
void point(const char* where, int settleMs = 300)
{
    sound::AudioEngine::instance().loader().waitUntilIdle();
    QTest::qWait(settleMs);
    const double mb = residentMegabytes();
    highest = std::max(highest, mb);
    if (!where)
        return;
    // What the program allocated, and the pages of the files it maps (its libraries and fonts,
    // shared with other programs that use them).
    std::printf("  %-44s %6.1f MB  (allocated %5.1f, mapped files %5.1f)\n", where, mb, statusMegabytes("RssAnon"),
                statusMegabytes("RssFile") + statusMegabytes("RssShmem"));
    std::fflush(stdout);
}

void click(const QString& screen, const char* button)
{
    Screen* from = Screen::find(screen);
    if (!from) {
        std::printf("  no screen %s!\n", qPrintable(screen));
        std::exit(1);
    }
    auto* target = from->findChild<QWidget*>(QLatin1String(button));
    if (!target) {
        std::printf("  no %s on %s!\n", button, qPrintable(screen));
        std::exit(1);
    }
    QTest::mouseClick(target, Qt::LeftButton);
    QTest::qWait(20);
}

// The lesson screens, without the orchestra screen at the end of the road.
const QStringList lesson = lessonRoad().mid(0, lessonRoad().size() - 1);

void lessonRound(frmStart* start, bool printEach)
{
    start->findChild<Button*>(QStringLiteral("cmdMenu1"))->click();
    if (printEach)
        point(qPrintable("lesson: " + lesson.first()));
    for (qsizetype i = 1; i < lesson.size(); ++i) {
        click(lesson[i - 1], "cmdEinde");
        if (printEach)
            point(qPrintable("lesson: " + lesson[i]));
    }
    click(lesson.last(), "cmdEinde");
    if (printEach)
        point("orchestra screen");
    for (const Instrument& row : Instrumenten) {
        click(QStringLiteral("frmOrkest4"), row.picture);
        const bool conductor = QByteArray(row.code) == "18";
        if (printEach)
            point(qPrintable(QStringLiteral("  %1").arg(QString::fromUtf8(row.caption))), conductor ? 3000 : 600);
        else
            point(nullptr, conductor ? 1000 : 100);
    }
    click(QStringLiteral("frmOrkest4"), "cmdEinde");
}

} // namespace

int main(int argc, char* argv[])
{
    setUpLikeTheProgram();
    QApplication app(argc, argv);
    Program::install(app, ProgramNames);
    useTheShippedData();

    std::printf("resident memory of the program (aim: under %.0f MB at every point):\n", kAimMegabytes);
    auto* start = new frmStart;
    start->loadWithoutShowing();
    start->showScreen();
    point("start screen with music", 1500);

    lessonRound(start, true);
    point("start screen again, second track", 1500);

    start->findChild<Button*>(QStringLiteral("cmdMenu1"))->click();
    click(QStringLiteral("frmOrkest1"), "cmdLijst");
    point("word list (shipped list)");
    click(QStringLiteral("frmLijst"), "cmdHelp");
    point("word list help");
    click(QStringLiteral("frmHelp"), "cmdEinde");
    click(QStringLiteral("frmLijst"), "cmdEinde");
    point("back in the lesson");
    for (const QString& screen : lesson)
        click(screen, "cmdEinde");
    click(QStringLiteral("frmOrkest4"), "cmdEinde");

    start->findChild<Button*>(QStringLiteral("cmdInfo"))->click();
    point("information");
    click(QStringLiteral("frmInfo"), "Command1");
    point("objectives");
    click(QStringLiteral("frmInfo2"), "cmdEinde");
    click(QStringLiteral("frmInfo"), "cmdEinde");
    start->findChild<Button*>(QStringLiteral("cmdVeldano"))->click();
    point("terms of use");
    click(QStringLiteral("frmGebruik"), "cmdSluit");
    point("start screen again", 1000);

    // More rounds, to follow a slow growth: ROZ_BENCH_ROUNDS.
    const int rounds = qEnvironmentVariableIsSet("ROZ_BENCH_ROUNDS") ? qEnvironmentVariableIntValue("ROZ_BENCH_ROUNDS") : 5;
    for (int round = 1; round <= rounds; ++round) {
        // Points inside the round count towards the highest, unprinted.
        lessonRound(start, false);
        point(qPrintable(QStringLiteral("after lesson %1 more").arg(round)), 1000);
    }

    std::printf("  %-44s %6.1f MB\n", "highest at a point", highest);
    std::printf("  %-44s %6.1f MB%s\n", "highest ever (VmHWM)", peakMegabytes(),
                peakMegabytes() < kAimMegabytes ? "" : "   over the aim!");
    Screen::closeAllScreens();
    return 0;
}
