#include "kit/Program.h"

#include "ProcessSignals.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int OutputWidth = 1280;
constexpr int OutputHeight = 1024;

QString run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
            const QString& folder = {})
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(program, arguments);
    process.waitForFinished(20000);
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The environment of a desktop started by the test: none of the caller's session, a runtime
// folder of its own, and the folder open to all where XWayland puts its sockets, as every X
// server does.
QProcessEnvironment desktopEnvironment(const QTemporaryDir& runtime, std::initializer_list<const char*> leftOut)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : leftOut)
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix")) && QDir().mkpath(QStringLiteral("/tmp/.X11-unix")))
        ::chmod("/tmp/.X11-unix", 01777);
    return environment;
}

// Keeps what the desktop's server writes until it is `ready`, it ended, or `milliseconds` passed.
template <typename Ready>
void readLogUntil(QProcess& server, QString& log, Ready ready, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!ready() && server.state() == QProcess::Running && !deadline.hasExpired()) {
        server.waitForReadyRead(200);
        log += QString::fromLocal8Bit(server.readAll());
    }
}

// A desktop whose X window manager the program meets, started by the test in a runtime folder
// of its own and ended with everything it started (it runs in a process group of its own); the
// X tools read and drive it as a user's session would.
class XDesktop {
public:
    virtual ~XDesktop()
    {
        for (QProcess* process : {&server_, &windowManager_}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            ::kill(-static_cast<pid_t>(process->processId()), SIGTERM);
            if (!process->waitForFinished(10000)) {
                ::kill(-static_cast<pid_t>(process->processId()), SIGKILL);
                process->waitForFinished(5000);
            }
        }
    }
    bool isRunning() const { return running_; }
    QString log()
    {
        for (QProcess* process : {&server_, &windowManager_})
            if (process->isOpen())
                log_ += QString::fromLocal8Bit(process->readAll());
        return log_;
    }

    // The environment of a program in this desktop's session.
    virtual QProcessEnvironment session() const
    {
        QProcessEnvironment session = environment_;
        session.insert(QStringLiteral("DISPLAY"), xDisplay_);
        if (!xAuthority_.isEmpty())
            session.insert(QStringLiteral("XAUTHORITY"), xAuthority_);
        return session;
    }
    QString x(const QString& tool, const QStringList& arguments) const { return run(tool, arguments, session()); }

    // Whether the window manager has given `window` (an id as xdotool writes it) the keyboard.
    bool isActive(const QString& window) const
    {
        const auto active = QRegularExpression(QStringLiteral("window id # (0x[0-9a-f]+)"))
                                .match(x(QStringLiteral("xprop"), {"-root", "_NET_ACTIVE_WINDOW"}));
        return active.hasMatch() && active.captured(1).toULongLong(nullptr, 16) == window.toULongLong();
    }

    // The program's shown X windows by their titles (_NET_WM_NAME).
    QMap<QString, QString> windowsOf(qint64 pid) const
    {
        QMap<QString, QString> windows;
        for (const QString& window :
             x(QStringLiteral("xdotool"), {"search", "--all", "--onlyvisible", "--pid", QString::number(pid)})
                 .split(u'\n', Qt::SkipEmptyParts)) {
            const auto name = QRegularExpression(QStringLiteral("_NET_WM_NAME\\S* = \"(.*)\""))
                                  .match(x(QStringLiteral("xprop"), {"-id", window, "_NET_WM_NAME"}));
            if (name.hasMatch())
                windows.insert(name.captured(1), window);
        }
        return windows;
    }
    // Where the window stands on the output, its frame left out.
    QRect geometry(const QString& window) const
    {
        const QString info = x(QStringLiteral("xwininfo"), {"-id", window});
        const auto value = [&](const char* label) {
            return QRegularExpression(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)")).match(info).captured(1).toInt();
        };
        return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")};
    }
    // The window with the frame the window manager put it in: its sides as thick as its left
    // one, its top as its offset in the frame (weston's frames hold a shadow all around).
    QRect framed(const QString& window) const
    {
        const QString info = x(QStringLiteral("xwininfo"), {"-id", window});
        const auto value = [&](const char* label) {
            return QRegularExpression(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)")).match(info).captured(1).toInt();
        };
        const int side = value("Relative upper-left X");
        return geometry(window).marginsAdded(QMargins(side, value("Relative upper-left Y"), side, side));
    }
    // Whether the window manager holds the window maximised (_NET_WM_STATE).
    bool isMaximised(const QString& window) const
    {
        return x(QStringLiteral("xprop"), {"-id", window, "_NET_WM_STATE"}).contains(QLatin1String("MAXIMIZED_VERT"));
    }

protected:
    XDesktop() = default;
    // Starts a process of the desktop in a process group of its own, so that what it starts
    // (a bus, XWayland) ends with it.
    bool start(QProcess& process, const QString& program, const QStringList& arguments)
    {
        process.setProcessEnvironment(environment_);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setChildProcessModifier([] { ::setsid(); });
        process.start(program, arguments);
        return process.waitForStarted();
    }

    QTemporaryDir runtime_;
    QProcessEnvironment environment_;
    QProcess server_;
    QProcess windowManager_;
    QString log_;
    QString xDisplay_;
    QString xAuthority_;
    bool running_ = false;
};

// A Wayland compositor with XWayland: its session names the Wayland socket as well.
class WaylandXDesktop : public XDesktop {
public:
    QProcessEnvironment session() const override
    {
        QProcessEnvironment session = XDesktop::session();
        session.insert(QStringLiteral("WAYLAND_DISPLAY"), socket_);
        session.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        return session;
    }

protected:
    WaylandXDesktop(const char* name)
    {
        socket_ = QStringLiteral("roz-%1-test-%2").arg(QLatin1String(name)).arg(QCoreApplication::applicationPid());
        environment_ = desktopEnvironment(runtime_, {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY",
                                                     "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP"});
    }
    QString socket_;
};

// A Wayland desktop without a screen: weston's headless back end with one 1280 x 1024 output,
// with or without an X server beside it (XWayland).
class HeadlessWeston : public WaylandXDesktop {
public:
    explicit HeadlessWeston(bool withXWayland)
        : WaylandXDesktop("wl")
    {
        QStringList arguments{"--backend=headless-backend.so", "--use-pixman", "--socket=" + socket_,
                              QStringLiteral("--width=%1").arg(OutputWidth),
                              QStringLiteral("--height=%1").arg(OutputHeight), "--debug"};
        if (withXWayland)
            arguments << QStringLiteral("--xwayland");
        if (!start(server_, QStringLiteral("weston"), arguments))
            return;
        // Weston is ready for clients once its socket is there; its log says which display
        // XWayland answers on.
        const QRegularExpression xDisplay(QStringLiteral("xserver listening on display (:\\d+)"));
        const auto ready = [&] {
            return QFile::exists(runtime_.filePath(socket_)) && (!withXWayland || xDisplay.match(log_).hasMatch());
        };
        readLogUntil(server_, log_, ready, 20000);
        if (const auto match = xDisplay.match(log_); match.hasMatch())
            xDisplay_ = match.captured(1);
        running_ = ready() && server_.state() == QProcess::Running;
    }
    QString xDisplay() const { return xDisplay_; }
    QProcessEnvironment session() const override
    {
        QProcessEnvironment session = WaylandXDesktop::session();
        if (xDisplay_.isEmpty())
            session.remove(QStringLiteral("DISPLAY"));
        return session;
    }

    // What the output shows now.
    QImage screenshot() const
    {
        QTemporaryDir folder;
        run(QStringLiteral("weston-screenshooter"), {}, session(), folder.path());
        const QStringList shots = QDir(folder.path()).entryList({"wayland-screenshot-*.png"}, QDir::Files);
        return shots.isEmpty() ? QImage() : QImage(folder.filePath(shots.first()));
    }

    // The X windows of a process, shown on XWayland's display.
    QStringList xWindowsOf(qint64 pid) const
    {
        return x(QStringLiteral("xdotool"), {"search", "--all", "--onlyvisible", "--pid", QString::number(pid)})
            .split(u'\n', Qt::SkipEmptyParts);
    }
    QString xProperties(const QString& window) const
    {
        return x(QStringLiteral("xprop"), {"-id", window, "_NET_WM_WINDOW_TYPE", "_MOTIF_WM_HINTS", "WM_NORMAL_HINTS"});
    }
};

// GNOME's compositor without a screen: mutter's headless back end with one 1280 x 1024 virtual
// monitor and XWayland, with a D-Bus session of its own. Its X window manager is the one a GNOME
// session has: it draws each window's title bar, with the buttons of the actions it allows the
// window, and places dialogs itself.
class HeadlessMutter : public WaylandXDesktop {
public:
    HeadlessMutter()
        : WaylandXDesktop("mutter")
    {
        if (!start(server_, QStringLiteral("dbus-run-session"),
                   {"--", "mutter", "--wayland", "--headless", "--wayland-display=" + socket_,
                    QStringLiteral("--virtual-monitor=%1x%2").arg(OutputWidth).arg(OutputHeight)}))
            return;
        const QRegularExpression xDisplay(QStringLiteral("Using public X11 display (:\\d+)"));
        const auto ready = [&] {
            return QFile::exists(runtime_.filePath(socket_)) && xDisplay.match(log_).hasMatch()
                && !QDir(runtime_.path()).entryList({".mutter-Xwaylandauth.*"}, QDir::Files | QDir::Hidden).isEmpty();
        };
        readLogUntil(server_, log_, ready, 30000);
        running_ = ready() && server_.state() == QProcess::Running;
        if (!running_)
            return;
        xDisplay_ = xDisplay.match(log_).captured(1);
        xAuthority_ = runtime_.filePath(
            QDir(runtime_.path()).entryList({".mutter-Xwaylandauth.*"}, QDir::Files | QDir::Hidden).first());
    }
};

// KDE Plasma's compositor without a screen: KWin's virtual back end with one 1280 x 1024 output
// and XWayland, with a D-Bus session of its own, painting without a GPU (KWIN_COMPOSE=Q). Its X
// window manager is the one a Plasma session has: it follows only the close bit of the window's
// Motif hints, so its title bar offers minimise and maximise/restore on every screen.
class HeadlessKWin : public WaylandXDesktop {
public:
    HeadlessKWin()
        : WaylandXDesktop("kwin")
    {
        environment_.insert(QStringLiteral("KWIN_COMPOSE"), QStringLiteral("Q"));
        environment_.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
        // kwin_wayland carries a file capability (Debian 12: cap_sys_resource, 13: cap_sys_nice)
        // that a container without it in its bounding set will not run it with; a copy without
        // the capability is the same KWin. It keeps its name: KWin finds its own platform by it.
        const QString installed = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
        const QString kwin = runtime_.filePath(QStringLiteral("kwin_wayland"));
        if (installed.isEmpty() || !QFile::copy(installed, kwin))
            return;
        // KWin starts XWayland when a client comes, and tells a program it starts (here one that
        // writes down its environment and ends; KWin goes on) which display it has.
        const QString sessionFile = runtime_.filePath(QStringLiteral("session.env"));
        const QString writer = runtime_.filePath(QStringLiteral("write-session"));
        QFile script(writer);
        if (!script.open(QIODevice::WriteOnly)
            || script.write(QStringLiteral("#!/bin/sh\nenv >'%1.part' && mv '%1.part' '%1'\n")
                                .arg(sessionFile).toLocal8Bit()) < 0
            || !script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return;
        script.close();
        if (!start(server_, QStringLiteral("dbus-run-session"),
                   {"--", kwin, "--virtual", "--xwayland", "--no-lockscreen", "--socket", socket_, "--width",
                    QString::number(OutputWidth), "--height", QString::number(OutputHeight), writer}))
            return;
        readLogUntil(server_, log_, [&] { return QFile::exists(sessionFile); }, 30000);
        QFile file(sessionFile);
        if (!file.open(QIODevice::ReadOnly))
            return;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.startsWith("DISPLAY="))
                xDisplay_ = QString::fromLocal8Bit(line.mid(8));
            else if (line.startsWith("XAUTHORITY="))
                xAuthority_ = QString::fromLocal8Bit(line.mid(11));
        }
        running_ = !xDisplay_.isEmpty() && server_.state() == QProcess::Running;
    }
};

// An X server in memory with openbox, the window manager of the desktop benchmark and of the
// software centre's screenshots.
class XvfbOpenbox : public XDesktop {
public:
    XvfbOpenbox()
    {
        environment_ = desktopEnvironment(runtime_, {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY",
                                                     "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP"});
        // Xvfb writes the display it took on its standard output.
        if (!start(server_, QStringLiteral("sh"),
                   {"-c", QStringLiteral("exec Xvfb -displayfd 1 -nolisten tcp -screen 0 %1x%2x24 2>/dev/null")
                              .arg(OutputWidth).arg(OutputHeight)}))
            return;
        readLogUntil(server_, log_, [&] { return log_.contains(u'\n'); }, 20000);
        xDisplay_ = u':' + log_.trimmed();
        environment_.insert(QStringLiteral("DISPLAY"), xDisplay_);
        log_ = QStringLiteral("X server %1\n").arg(xDisplay_);
        if (!start(windowManager_, QStringLiteral("openbox"), {"--sm-disable"}))
            return;
        running_ = QTest::qWaitFor(
            [&] { return x(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains(QLatin1String("window id")); },
            20000);
    }
};

// The program, started in a session as a desktop starts it; what it writes on the log is kept.
class RunningProgram {
public:
    explicit RunningProgram(QProcessEnvironment session)
    {
        session.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
        process_.setProcessEnvironment(session);
        process_.setWorkingDirectory(QStringLiteral(ROZ_SOURCE_DIR "/data"));
        process_.start(QStringLiteral(ROZ_PROGRAM), {});
        process_.waitForStarted();
    }
    ~RunningProgram()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    qint64 pid() const { return process_.processId(); }
    bool isRunning() const { return process_.state() == QProcess::Running; }
    // Ends the program as a logout does; true when it ended in order.
    bool end()
    {
        if (!QTest::qWaitFor([&] { return catchesSignal(pid(), SIGTERM); }, 10000))
            return false;
        process_.terminate();
        return process_.waitForFinished(20000) && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    // What it wrote on the log; how it ended, once it has.
    QString log()
    {
        log_ += QString::fromLocal8Bit(process_.readAllStandardError());
        if (process_.state() == QProcess::NotRunning)
            return log_ + QStringLiteral("(ended: %1 %2)").arg(process_.exitStatus()).arg(process_.exitCode());
        return log_;
    }

private:
    QProcess process_;
    QString log_;
};

// Whether the picture shows the splash: its title "Mira lude" is pure red.
int redPixels(const QImage& image)
{
    int red = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            red += rgb.pixel(x, y) == qRgb(255, 0, 0);
    return red;
}

const QString NoXWaylandLine = QStringLiteral("has no X server (XWayland)");

// Whether a window in its frame fills the output (a panel and the frame's shadow aside).
bool fillsTheOutput(const QRect& place)
{
    return place.left() <= 8 && place.right() >= OutputWidth - 9 && place.top() < 64 && place.bottom() >= OutputHeight - 9;
}

QString text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// Where the program's windows go in a Wayland session: onto XWayland, where they are placed and
// have no window buttons, when it is there; otherwise onto Wayland itself, still working.
class tst_WindowSystem : public QObject {
    Q_OBJECT
private slots:
    void choiceFollowsTheSession_data();
    void choiceFollowsTheSession();
    void withXWaylandTheWindowsAreOnTheXServer();
    void withoutXWaylandTheProgramShowsItsSplashOnWayland_data();
    void withoutXWaylandTheProgramShowsItsSplashOnWayland();
    void platformTheUserNamesIsKept();
    void inAGnomeSessionTheWindowsStandAsOnX11();
    void inAPlasmaSessionTheWindowsStandAsOnX11();
    void underOpenboxTheWindowsStandAsOnX11();
    void underWestonsXWindowManagerARestoredScreenFillsTheOutputAgain();

private:
    void screensStandAsOnX11(XDesktop& desktop, bool buttons, bool places);
};

void tst_WindowSystem::choiceFollowsTheSession_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<Program::WindowSystem>("chosen");
    using enum Program::WindowSystem;
    QTest::newRow("X11 session") << QStringList{"DISPLAY=:0", "XDG_SESSION_TYPE=x11"} << AsQtChooses;
    QTest::newRow("nothing known") << QStringList{} << AsQtChooses;
    QTest::newRow("Wayland with XWayland") << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0"} << XWayland;
    QTest::newRow("Wayland session type with XWayland") << QStringList{"XDG_SESSION_TYPE=wayland", "DISPLAY=:1"}
                                                        << XWayland;
    QTest::newRow("Wayland without XWayland") << QStringList{"WAYLAND_DISPLAY=wayland-0", "XDG_SESSION_TYPE=wayland"}
                                              << WaylandWithoutX;
    QTest::newRow("empty DISPLAY") << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY="} << WaylandWithoutX;
    QTest::newRow("user says wayland") << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "QT_QPA_PLATFORM=wayland"}
                                       << AsTheUserSaid;
    QTest::newRow("user says offscreen") << QStringList{"QT_QPA_PLATFORM=offscreen"} << AsTheUserSaid;
    QTest::newRow("empty QT_QPA_PLATFORM") << QStringList{"WAYLAND_DISPLAY=w", "DISPLAY=:0", "QT_QPA_PLATFORM="}
                                           << XWayland;
}

void tst_WindowSystem::choiceFollowsTheSession()
{
    QFETCH(QStringList, variables);
    QFETCH(Program::WindowSystem, chosen);
    QProcessEnvironment session;
    for (const QString& variable : variables)
        session.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    QCOMPARE(Program::windowSystemFor(session), chosen);
}

void tst_WindowSystem::withXWaylandTheWindowsAreOnTheXServer()
{
    HeadlessWeston desktop(true);
    QVERIFY2(desktop.isRunning() && !desktop.xDisplay().isEmpty(), qPrintable(desktop.log()));
    RunningProgram program(desktop.session());

    // The splash, on the X server: a splash window centred on the output, which the window
    // manager is asked to leave where it is.
    QStringList windows;
    QVERIFY(QTest::qWaitFor([&] { return !(windows = desktop.xWindowsOf(program.pid())).isEmpty(); }, 30000));
    const QString splash = desktop.xProperties(windows.first());
    QVERIFY2(splash.contains(QLatin1String("_NET_WM_WINDOW_TYPE_SPLASH")), qPrintable(splash));
    const auto place = QRegularExpression(QStringLiteral("user specified location: (\\d+), (\\d+)")).match(splash);
    const auto size = QRegularExpression(QStringLiteral("user specified size: (\\d+) by (\\d+)")).match(splash);
    QVERIFY2(place.hasMatch() && size.hasMatch(), qPrintable(splash));
    QVERIFY(std::abs(2 * place.captured(1).toInt() + size.captured(1).toInt() - OutputWidth) <= 2);
    // Centred in the output's room below weston's panel, or in the whole output.
    const int doubledCentreY = 2 * place.captured(2).toInt() + size.captured(2).toInt();
    QVERIFY2(doubledCentreY >= OutputHeight - 2 && doubledCentreY <= OutputHeight + 64, qPrintable(splash));

    // The introduction, after the splash's time: a normal window whose window manager is told to
    // offer no close, minimise or maximise (_MOTIF_WM_HINTS: flags, functions, decorations).
    QString introduction;
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const QString& window : desktop.xWindowsOf(program.pid()))
                if (const QString properties = desktop.xProperties(window);
                    properties.contains(QLatin1String("_NET_WM_WINDOW_TYPE_NORMAL"))
                    && !properties.contains(QLatin1String("SPLASH")))
                    introduction = properties;
            return !introduction.isEmpty();
        },
        30000));
    const auto hints = QRegularExpression(QStringLiteral("_MOTIF_WM_HINTS\\S* = (0x[0-9a-f]+), (0x[0-9a-f]+)")).match(introduction);
    QVERIFY2(hints.hasMatch(), qPrintable(introduction));
    constexpr unsigned FunctionsGiven = 0x1, Minimize = 0x8, Maximize = 0x10, Close = 0x20, All = 0x1;
    QVERIFY(hints.captured(1).toUInt(nullptr, 16) & FunctionsGiven);
    QCOMPARE(hints.captured(2).toUInt(nullptr, 16) & (Minimize | Maximize | Close | All), 0u);

    QVERIFY(!program.log().contains(NoXWaylandLine));
    QVERIFY2(program.end(), qPrintable(program.log()));
}

void tst_WindowSystem::withoutXWaylandTheProgramShowsItsSplashOnWayland_data()
{
    QTest::addColumn<QString>("display");
    QTest::newRow("no X server") << QString();
    // An X display that does not answer: Qt falls back from X11 to Wayland.
    QTest::newRow("X server gone") << QStringLiteral("unix:/nonexistent/X11-socket");
}

void tst_WindowSystem::withoutXWaylandTheProgramShowsItsSplashOnWayland()
{
    QFETCH(QString, display);
    HeadlessWeston desktop(false);
    QVERIFY2(desktop.isRunning(), qPrintable(desktop.log()));
    QProcessEnvironment session = desktop.session();
    if (!display.isEmpty())
        session.insert(QStringLiteral("DISPLAY"), display);
    RunningProgram program(session);

    // The splash is drawn, not an empty window.
    QVERIFY(QTest::qWaitFor([&] { return redPixels(desktop.screenshot()) > 1000 || !program.isRunning(); }, 30000));
    QVERIFY2(program.isRunning(), qPrintable(program.log()));
    QVERIFY2(program.end(), qPrintable(program.log()));
    QCOMPARE(program.log().count(NoXWaylandLine), display.isEmpty() ? 1 : 0);
}

void tst_WindowSystem::platformTheUserNamesIsKept()
{
    HeadlessWeston desktop(true);
    QVERIFY2(desktop.isRunning() && !desktop.xDisplay().isEmpty(), qPrintable(desktop.log()));
    QProcessEnvironment session = desktop.session();
    session.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    RunningProgram program(session);

    QVERIFY(QTest::qWaitFor([&] { return redPixels(desktop.screenshot()) > 1000 || !program.isRunning(); }, 30000));
    QVERIFY2(program.isRunning(), qPrintable(program.log()));
    QVERIFY(desktop.xWindowsOf(program.pid()).isEmpty());
    QVERIFY2(program.end(), qPrintable(program.log()));
}

// What a child sees on an X desktop: the splash centred, every screen filling the output, the
// stop question centred over the start screen, transient for it and at the screen's scale; a
// restore by the window manager (its restore button, a double click on the title bar or a
// shortcut all ask the same) answered by filling the output again; a clean end on SIGTERM.
// Driven with real key presses. `buttons`: the title bar may offer window buttons; `places`:
// the window manager leaves the splash and the question where the program puts them.
void tst_WindowSystem::screensStandAsOnX11(XDesktop& desktop, bool buttons, bool places)
{
    RunningProgram program(desktop.session());
    const QRect output(0, 0, OutputWidth, OutputHeight);
    const auto centred = [](const QRect& inner, const QRect& outer) {
        return std::abs(2 * inner.x() + inner.width() - 2 * outer.x() - outer.width()) <= 2
            && std::abs(2 * inner.y() + inner.height() - 2 * outer.y() - outer.height()) <= 2;
    };
    const auto window = [&](const QString& title) {
        QString found;
        if (!QTest::qWaitFor([&] { return !(found = desktop.windowsOf(program.pid()).value(title)).isEmpty(); }, 30000))
            return QString();
        return found;
    };

    const QString splash = window(QStringLiteral("Miralude2"));
    QVERIFY2(!splash.isEmpty(), qPrintable(program.log()));
    QVERIFY2(!places || centred(desktop.geometry(splash), output), qPrintable(text(desktop.geometry(splash))));

    // The introduction follows the splash; Alt+V leads on to the start screen.
    const QString title = QStringLiteral("MIRALUDE - DEEL 4 - ROZUVURURI");
    const QString introduction = window(title);
    QVERIFY2(!introduction.isEmpty(), qPrintable(program.log()));
    // The keys go to the window that has the keyboard, once the window manager has given it to the new one.
    QVERIFY(QTest::qWaitFor([&] { return desktop.isActive(introduction); }, 30000));
    desktop.x(QStringLiteral("xdotool"), {"key", "alt+v"});
    QString start;
    QVERIFY(QTest::qWaitFor(
        [&] { return !(start = desktop.windowsOf(program.pid()).value(title)).isEmpty() && start != introduction; }, 30000));
    // Maximised, or filling the output itself: the window manager may map it first and then give it the room.
    QRect startPlace;
    QVERIFY2(QTest::qWaitFor([&] { return fillsTheOutput(startPlace = desktop.geometry(start)); }, 10000),
             qPrintable("the start screen at " + text(startPlace)));
    if (!buttons) {
        // The window manager allows the screen neither closing, minimising nor maximising: its
        // title bar has no button.
        const QString actions = desktop.x(QStringLiteral("xprop"), {"-id", start, "_NET_WM_ALLOWED_ACTIONS"});
        QVERIFY2(actions.contains(QLatin1String("_NET_WM_ACTION_MOVE")), qPrintable(actions));
        for (const char* button : {"_NET_WM_ACTION_CLOSE", "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ"})
            QVERIFY2(!actions.contains(QLatin1String(button)), qPrintable(actions));
    }

    QVERIFY(QTest::qWaitFor([&] { return desktop.isActive(start); }, 30000));
    desktop.x(QStringLiteral("xdotool"), {"key", "alt+s"});
    const QString question = window(QStringLiteral("Spijtig - berichtje"));
    QVERIFY2(!question.isEmpty(), qPrintable(program.log()));
    const QString transient = desktop.x(QStringLiteral("xprop"), {"-id", question, "WM_TRANSIENT_FOR"});
    QVERIFY2(transient.contains(QStringLiteral("0x%1").arg(start.toULongLong(), 0, 16)), qPrintable(transient));
    QRect questionPlace;
    QVERIFY2(QTest::qWaitFor([&] { return centred(questionPlace = desktop.geometry(question), startPlace) || !places; }, 10000),
             qPrintable("the question at " + text(questionPlace)));
    // At the screen's scale (1.8 here): at the toolkit's size the question is some 220 pixels wide.
    QVERIFY2(questionPlace.width() >= OutputWidth / 4, qPrintable("the question at " + text(questionPlace)));
    desktop.x(QStringLiteral("xdotool"), {"key", "Escape"});
    QVERIFY(QTest::qWaitFor([&] { return desktop.windowsOf(program.pid()).value(QStringLiteral("Spijtig - berichtje")).isEmpty(); }, 30000));

    // The window manager restores the start screen; it fills the output again.
    const bool wasMaximised = desktop.isMaximised(start);
    desktop.x(QStringLiteral("wmctrl"), {"-i", "-r", start, "-b", "remove,maximized_vert,maximized_horz"});
    QRect restored;
    QVERIFY2(QTest::qWaitFor([&] { return !desktop.isMaximised(start) && fillsTheOutput(restored = desktop.geometry(start)); }, 10000),
             qPrintable("after the restore the start screen stands at " + text(restored)));
    qInfo("the start screen %s at %s; after the window manager's restore at %s", wasMaximised ? "maximised" : "filling the output",
          qPrintable(text(startPlace)), qPrintable(text(restored)));

    QVERIFY2(program.isRunning(), qPrintable(program.log()));
    QVERIFY2(program.end(), qPrintable(program.log()));
}

// In a GNOME session (mutter, with XWayland): the title bar offers no button.
void tst_WindowSystem::inAGnomeSessionTheWindowsStandAsOnX11()
{
    HeadlessMutter desktop;
    QVERIFY2(desktop.isRunning(), qPrintable(desktop.log()));
    screensStandAsOnX11(desktop, false, true);
}

// In a KDE Plasma session (KWin, with XWayland), whose title bars offer minimise and
// maximise/restore on every window.
void tst_WindowSystem::inAPlasmaSessionTheWindowsStandAsOnX11()
{
    HeadlessKWin desktop;
    QVERIFY2(desktop.isRunning(), qPrintable(desktop.log()));
    screensStandAsOnX11(desktop, true, true);
}

// On an X server with openbox.
void tst_WindowSystem::underOpenboxTheWindowsStandAsOnX11()
{
    XvfbOpenbox desktop;
    QVERIFY2(desktop.isRunning(), qPrintable(desktop.log()));
    screensStandAsOnX11(desktop, true, true);
}

// Under weston's own X window manager, which draws a maximise and a close button on every window
// and places windows itself (and gives no keyboard without a seat): a restore of the
// introduction is answered by filling the output again.
void tst_WindowSystem::underWestonsXWindowManagerARestoredScreenFillsTheOutputAgain()
{
    HeadlessWeston desktop(true);
    QVERIFY2(desktop.isRunning() && !desktop.xDisplay().isEmpty(), qPrintable(desktop.log()));
    RunningProgram program(desktop.session());
    QString introduction;
    QVERIFY(QTest::qWaitFor(
        [&] { return !(introduction = desktop.windowsOf(program.pid()).value(QStringLiteral("MIRALUDE - DEEL 4 - ROZUVURURI"))).isEmpty(); },
        30000));
    QRect place;
    QVERIFY2(QTest::qWaitFor([&] { return fillsTheOutput(desktop.framed(introduction)) && (place = desktop.geometry(introduction)).isValid(); }, 10000),
             qPrintable("the introduction at " + text(place)));
    const bool wasMaximised = desktop.isMaximised(introduction);
    desktop.x(QStringLiteral("wmctrl"), {"-i", "-r", introduction, "-b", "remove,maximized_vert,maximized_horz"});
    QRect restored;
    QVERIFY2(QTest::qWaitFor([&] { return !desktop.isMaximised(introduction) && fillsTheOutput(desktop.framed(introduction)) && (restored = desktop.geometry(introduction)).isValid(); }, 10000),
             qPrintable("after the restore the introduction stands at " + text(desktop.geometry(introduction))));
    qInfo("the introduction %s at %s; after the window manager's restore at %s", wasMaximised ? "maximised" : "filling the output",
          qPrintable(text(place)), qPrintable(text(restored)));
    QVERIFY2(program.end(), qPrintable(program.log()));
}

QTEST_GUILESS_MAIN(tst_WindowSystem)
#include "tst_windowsystem.moc"
