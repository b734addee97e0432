#include "kit/Program.h"

#include "core/Log.h"
#include "kit/OwnFace.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPixmapCache>
#include <QProcessEnvironment>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <QTranslator>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace Program {

namespace {

bool ending = false;
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

void installTranslations(QApplication& app)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"), folder))
        QApplication::installTranslator(translator);
    else
        delete translator;
}

// The event of the user-interface thread that a caught signal becomes, where the end is safe.
void watchSignalPipe(QApplication& app)
{
    if (signalPipe[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte;
        [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
        end();
    });
}

} // namespace

WindowSystem windowSystemFor(const QProcessEnvironment& session)
{
    if (!session.value(QStringLiteral("QT_QPA_PLATFORM")).isEmpty())
        return WindowSystem::AsTheUserSaid;
    const bool wayland = !session.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
                         || session.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland");
    if (!wayland)
        return WindowSystem::AsQtChooses;
    return session.value(QStringLiteral("DISPLAY")).isEmpty() ? WindowSystem::WaylandWithoutX : WindowSystem::XWayland;
}

void chooseWindowSystem()
{
    switch (windowSystemFor(QProcessEnvironment::systemEnvironment())) {
    case WindowSystem::AsTheUserSaid:
    case WindowSystem::AsQtChooses:
        break;
    case WindowSystem::XWayland:
        // Qt takes the first of the list that starts.
        qputenv("QT_QPA_PLATFORM", "xcb;wayland");
        break;
    case WindowSystem::WaylandWithoutX:
        qCWarning(lcScreens) << "This Wayland desktop has no X server (XWayland): the windows get the desktop's title "
                                "bars and cannot be centred";
        break;
    }
}

void catchTerminationSignals()
{
    if (signalPipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void install(QApplication& app, const Names& names)
{
    OwnFace::install();
    QApplication::setApplicationName(names.title);
    // The menu entry's name, so that the desktop shows the windows under the program's icon.
    QGuiApplication::setDesktopFileName(names.desktopFileName);
    // Screens come and go; the program ends only from the farewell screen (or by the system).
    QApplication::setQuitOnLastWindowClosed(false);
    installTranslations(app);
    // The style keeps the pixmaps of the buttons it drew, for each size and state, up to 10 MB:
    // as every screen has buttons of sizes of its own, the program grew with every visit until
    // that. A megabyte holds the buttons of the screens that are open at once.
    QPixmapCache::setCacheLimit(1024);
    catchTerminationSignals();
    watchSignalPipe(app);
    // A logout ends the program: the screens' refusal of close requests must not hold it up.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager&) { ending = true; });
}

void end()
{
    ending = true;
    // Before the event loop runs (a signal handled while the first screen is being shown),
    // exit() would be forgotten: the end then comes as soon as the loop runs.
    if (QThread::currentThread()->loopLevel() == 0)
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    else
        QCoreApplication::exit(0);
}

bool isEnding()
{
    return ending;
}

void forgetEnd()
{
    ending = false;
}

} // namespace Program
