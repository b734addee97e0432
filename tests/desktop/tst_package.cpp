#include "InstalledLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "ProcessSignals.h"

#include <csignal>

namespace {

struct Run {
    int exitCode = -1;
    QString out;
};

// Runs a tool to its end; what it says on both channels comes back as one text.
Run tool(const QString& program, const QStringList& arguments, int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit)
        return {-1, QString::fromLocal8Bit(process.readAll())};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAll())};
}

// A display of its own for a test: an X server in memory, on the first free display number.
class VirtualDisplay {
public:
    VirtualDisplay()
    {
        server_.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"});
        if (!server_.waitForStarted())
            return;
        // Xvfb writes the display number once it accepts clients.
        while (!server_.canReadLine() && server_.state() == QProcess::Running)
            server_.waitForReadyRead(10000);
        const QByteArray number = server_.readLine().trimmed();
        if (!number.isEmpty())
            name_ = QStringLiteral(":") + QString::fromLatin1(number);
    }
    ~VirtualDisplay()
    {
        server_.terminate();
        server_.waitForFinished(5000);
    }
    QString name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};

} // namespace

// The Debian package that the build makes: what its control file says, what it holds, that
// the program unpacked from it starts through its command, and what lintian finds.
class tst_Package : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void controlFileNamesPackageAndDependencies();
    void everyFileBelongsToRoot();
    void unpackedPackageHoldsTheWholeLayout();
    void desktopFilesAreValid();
    void unpackedProgramShowsItsFirstScreenThroughItsCommand();
    void lintianFindsNoError();

private:
    QString field(const QString& name) const;

    QTemporaryDir work_;
    QString package_;
    QString root_;
};

void tst_Package::initTestCase()
{
    QVERIFY(work_.isValid());
    const Run cpack = tool(QStringLiteral(ROZ_CPACK_COMMAND),
                           {"-G", "DEB", "--config", ROZ_BINARY_DIR "/CPackConfig.cmake", "-B", work_.path()}, 300000);
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.out));
    const QStringList packages = QDir(work_.path()).entryList({"*.deb"}, QDir::Files);
    QCOMPARE(packages.size(), 1);
    package_ = work_.filePath(packages.first());
    QVERIFY2(QFileInfo(package_).fileName().startsWith(QLatin1String("rozuvururi_" ROZ_VERSION "_")), qPrintable(package_));
    root_ = work_.filePath(QStringLiteral("root"));
    const Run unpack = tool(QStringLiteral("dpkg-deb"), {"-x", package_, root_});
    QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.out));
}

QString tst_Package::field(const QString& name) const
{
    return tool(QStringLiteral("dpkg-deb"), {"-f", package_, name}).out.trimmed();
}

void tst_Package::controlFileNamesPackageAndDependencies()
{
    QCOMPARE(field("Package"), QString("rozuvururi"));
    QCOMPARE(field("Version"), QString(ROZ_VERSION));
    QCOMPARE(field("Architecture"), tool("dpkg", {"--print-architecture"}).out.trimmed());
    QCOMPARE(field("Section"), QString("non-free/education"));
    QCOMPARE(field("Recommends"), QString("qt6-translations-l10n"));
    QStringList depends;
    for (const QString& dependency : field("Depends").split(u','))
        depends << dependency.trimmed().section(u' ', 0, 0);
    // Named by the package, and found by the libraries the program is linked with.
    for (const char* needed : {"fluid-soundfont-gm", "fonts-liberation", "libqt6core6", "libqt6gui6", "libqt6widgets6",
                               "libfluidsynth3", "libmpg123-0", "libsndfile1", "libsamplerate0", "libsdl2-2.0-0",
                               "libc6", "libstdc++6"})
        QVERIFY2(depends.contains(QLatin1String(needed)), qPrintable(needed + QStringLiteral(" in ") + depends.join(u' ')));
}

void tst_Package::everyFileBelongsToRoot()
{
    const Run contents = tool(QStringLiteral("dpkg-deb"), {"--contents", package_});
    QCOMPARE(contents.exitCode, 0);
    for (const QString& line : contents.out.split(u'\n', Qt::SkipEmptyParts))
        QVERIFY2(line.section(u' ', 1, 1, QString::SectionSkipEmpty) == QLatin1String("root/root"), qPrintable(line));
}

void tst_Package::unpackedPackageHoldsTheWholeLayout()
{
    const QStringList problems = layoutProblems(root_ + QStringLiteral("/usr"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
}

void tst_Package::desktopFilesAreValid()
{
    const Run entry = tool(QStringLiteral("desktop-file-validate"),
                           {root_ + QStringLiteral("/usr/share/applications/org.example.Rozuvururi.desktop")});
    QVERIFY2(entry.exitCode == 0, qPrintable(entry.out));
    // The software centre's view: the entry, its menu entry and its icons, as installed.
    const Run tree = tool(QStringLiteral("appstreamcli"), {"validate-tree", "--no-net", root_});
    QVERIFY2(tree.exitCode == 0, qPrintable(tree.out));
}

void tst_Package::unpackedProgramShowsItsFirstScreenThroughItsCommand()
{
    VirtualDisplay display;
    QVERIFY(!display.name().isEmpty());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("DISPLAY"), display.name());

    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(root_ + QStringLiteral("/usr/bin/rozuvururi"), {});
    QVERIFY(program.waitForStarted());
    const QString pid = QString::number(program.processId());
    // A window of the program appears on the display: the splash.
    const auto visibleWindows = [&](const QStringList& alsoMatching = {}) {
        QProcess search;
        QProcessEnvironment onDisplay = QProcessEnvironment::systemEnvironment();
        onDisplay.insert(QStringLiteral("DISPLAY"), display.name());
        search.setProcessEnvironment(onDisplay);
        search.start(QStringLiteral("xdotool"), QStringList{"search", "--all", "--onlyvisible", "--pid", pid} + alsoMatching);
        search.waitForFinished(10000);
        return QString::fromLatin1(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size();
    };
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindows() > 0, 30000);
    // Its class is the one the menu entry names, so the desktop shows it under the entry's icon.
    QCOMPARE(visibleWindows({"--class", "^Miralude2$"}), visibleWindows());
    QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget(),
             QFileInfo(root_ + QStringLiteral("/usr/share/rozuvururi")).canonicalFilePath());

    QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(program.processId(), SIGTERM), 10000);
    program.terminate();
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void tst_Package::lintianFindsNoError()
{
    const Run lintian = tool(QStringLiteral("lintian"), {"--fail-on", "error", "--no-tag-display-limit", package_}, 600000);
    // What lintian still finds (warnings and notes) is shown in the test's output.
    if (!lintian.out.trimmed().isEmpty())
        qInfo().noquote() << lintian.out.trimmed();
    QVERIFY2(lintian.exitCode == 0, qPrintable(lintian.out));
}

QTEST_GUILESS_MAIN(tst_Package)
#include "tst_package.moc"
