#include "InstalledLayout.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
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

// The Debian packages that the build makes, the program's and its data's: what their control
// files say, what they hold, that they install beside the system's own packages with every
// dependency met, that the program starts through its command, that they go away without a
// trace, and what lintian finds.
class tst_Package : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void controlFilesNamePackagesAndDependencies();
    void dataPackageHoldsTheDataForEveryArchitecture();
    void everyLibraryOfTheProgramComesFromADependency();
    void programIsHardened();
    void everyFileBelongsToRoot();
    void unpackedPackagesHoldTheWholeLayout();
    void desktopFilesAreValid();
    void unpackedProgramShowsItsFirstScreenThroughItsCommand();
    void packagesInstallAndGoAwayCleanly();
    void lintianFindsNothing();

private:
    QString field(const QString& package, const QString& name) const;
    QStringList filesOf(const QString& package) const;

    QTemporaryDir work_;
    QString program_;
    QString data_;
    QString root_;
};

void tst_Package::initTestCase()
{
    QVERIFY(work_.isValid());
    const Run cpack = tool(QStringLiteral(ROZ_CPACK_COMMAND),
                           {"-G", "DEB", "--config", ROZ_BINARY_DIR "/CPackConfig.cmake", "-B", work_.path()}, 300000);
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.out));
    const QString architecture = tool("dpkg", {"--print-architecture"}).out.trimmed();
    QStringList packages = QDir(work_.path()).entryList({"*.deb"}, QDir::Files, QDir::Name);
    QCOMPARE(packages, (QStringList{"rozuvururi-data_" ROZ_VERSION "_all.deb",
                                    QStringLiteral("rozuvururi_" ROZ_VERSION "_%1.deb").arg(architecture)}));
    data_ = work_.filePath(packages.at(0));
    program_ = work_.filePath(packages.at(1));
    root_ = work_.filePath(QStringLiteral("root"));
    for (const QString& package : {program_, data_}) {
        const Run unpack = tool(QStringLiteral("dpkg-deb"), {"-x", package, root_});
        QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.out));
    }
}

QString tst_Package::field(const QString& package, const QString& name) const
{
    return tool(QStringLiteral("dpkg-deb"), {"-f", package, name}).out.trimmed();
}

// The files and links of a package, as paths under the install root ("usr/bin/rozuvururi").
QStringList tst_Package::filesOf(const QString& package) const
{
    QStringList files;
    for (const QString& line : tool(QStringLiteral("dpkg-deb"), {"--contents", package}).out.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u'd'))
            continue;
        QString path = line.section(u' ', 5, -1, QString::SectionSkipEmpty).section(QStringLiteral(" -> "), 0, 0);
        files << path.mid(path.startsWith(QLatin1String("./")) ? 2 : 0);
    }
    return files;
}

void tst_Package::controlFilesNamePackagesAndDependencies()
{
    QCOMPARE(field(program_, "Package"), QString("rozuvururi"));
    QCOMPARE(field(data_, "Package"), QString("rozuvururi-data"));
    for (const QString& package : {program_, data_}) {
        QCOMPARE(field(package, "Version"), QString(ROZ_VERSION));
        QCOMPARE(field(package, "Section"), QString("non-free/education"));
        QCOMPARE(field(package, "Priority"), QString("optional"));
    }
    QCOMPARE(field(program_, "Architecture"), tool("dpkg", {"--print-architecture"}).out.trimmed());
    QCOMPARE(field(program_, "Recommends"), QString("qt6-translations-l10n, qt6-wayland"));
    QStringList depends;
    for (const QString& dependency : field(program_, "Depends").split(u','))
        depends << dependency.simplified();
    // The data of exactly this version; the SoundFont and the fonts read at run time.
    for (const char* needed : {"rozuvururi-data (= " ROZ_VERSION ")", "fluid-soundfont-gm", "fonts-liberation"})
        QVERIFY2(depends.contains(QLatin1String(needed)), qPrintable(needed + QStringLiteral(" in ") + depends.join(u',')));
}

void tst_Package::dataPackageHoldsTheDataForEveryArchitecture()
{
    QCOMPARE(field(data_, "Architecture"), QString("all"));
    // Data only: nothing it holds depends on a library.
    QCOMPARE(field(data_, "Depends"), QString());
    const QStringList data = filesOf(data_);
    const QString folder = QStringLiteral("usr/" ROZ_INSTALL_DATADIR "/");
    QVERIFY(data.contains(folder + QStringLiteral("Data/Lijst.txt")));
    QVERIFY(data.contains(folder + QStringLiteral("Beeld/kat1.gif")));
    for (const QString& name : QDir(QStringLiteral(ROZ_SOURCE_DIR "/data/Geluid")).entryList(QDir::Files))
        QVERIFY2(data.contains(folder + QStringLiteral("Geluid/") + name), qPrintable(name));
    for (const QString& file : data)
        QVERIFY2(file.startsWith(folder) || file.startsWith(QLatin1String("usr/share/doc/rozuvururi-data/")), qPrintable(file));
    // The program's package holds none of it, and nothing of it is for one machine alone.
    for (const QString& file : filesOf(program_))
        QVERIFY2(!file.startsWith(folder), qPrintable(file));
    // Most of the bytes are the data's.
    QVERIFY(QFileInfo(data_).size() > QFileInfo(program_).size());
}

// Every shared library the program loads is found on this system in a package that the
// program's package depends on (whatever the release calls that package).
void tst_Package::everyLibraryOfTheProgramComesFromADependency()
{
    QStringList depends;
    for (const QString& dependency : field(program_, "Depends").split(u','))
        for (const QString& alternative : dependency.split(u'|'))
            depends << alternative.simplified().section(u' ', 0, 0).section(u':', 0, 0);
    const QString program = root_ + QStringLiteral("/usr/" ROZ_INSTALL_PROGRAMDIR "/rozuvururi");
    const Run libraries = tool(QStringLiteral("ldd"), {program});
    QCOMPARE(libraries.exitCode, 0);
    int checked = 0;
    for (const QString& line : libraries.out.split(u'\n', Qt::SkipEmptyParts)) {
        const QString path = line.section(QStringLiteral("=> "), 1).section(u' ', 0, 0);
        if (!path.startsWith(u'/'))
            continue;
        QVERIFY2(!line.contains(QLatin1String("not found")), qPrintable(line));
        // The package that installed the library (dpkg -S knows the path as it was installed).
        Run owner = tool(QStringLiteral("dpkg"), {"-S", path});
        if (owner.exitCode != 0)
            owner = tool(QStringLiteral("dpkg"), {"-S", QFileInfo(path).canonicalFilePath()});
        QVERIFY2(owner.exitCode == 0, qPrintable(path + QStringLiteral(": ") + owner.out));
        const QString package = owner.out.section(u':', 0, 0).trimmed();
        // A library the program does not name itself may come with one of those it does.
        const bool direct = tool(QStringLiteral("readelf"), {"-d", program}).out.contains(QStringLiteral("[%1]").arg(QFileInfo(path).fileName()));
        if (direct) {
            QVERIFY2(depends.contains(package), qPrintable(path + QStringLiteral(" from ") + package + QStringLiteral(", not in ") + depends.join(u' ')));
            ++checked;
        }
    }
    QVERIFY(checked >= 8);
}

// Built as Debian builds its packages: position independent, relocations read-only and bound at
// start, the stack protector, and _FORTIFY_SOURCE in every optimised compile of the build that
// made the package (the program's own code need not call a function that fortify checks).
void tst_Package::programIsHardened()
{
    const QString program = root_ + QStringLiteral("/usr/" ROZ_INSTALL_PROGRAMDIR "/rozuvururi");
    const QString header = tool(QStringLiteral("readelf"), {"-h", "-l", "-d", "--wide", program}).out;
    QVERIFY(header.contains(QRegularExpression(QStringLiteral("Type:\\s+DYN"))));
    QVERIFY(header.contains(QLatin1String("GNU_RELRO")));
    QVERIFY(header.contains(QRegularExpression(QStringLiteral("\\(FLAGS\\)\\s+BIND_NOW"))));
    QVERIFY(header.contains(QRegularExpression(QStringLiteral("\\(FLAGS_1\\).*\\bPIE\\b"))));
    QVERIFY(tool(QStringLiteral("readelf"), {"--dyn-syms", "--wide", program}).out.contains(QLatin1String("__stack_chk_fail")));

    QFile commands(QStringLiteral(ROZ_BINARY_DIR "/compile_commands.json"));
    QVERIFY(commands.open(QIODevice::ReadOnly));
    int compiles = 0;
    for (const QString& line : QString::fromUtf8(commands.readAll()).split(u'\n')) {
        if (!line.contains(QLatin1String("\"command\"")) || !line.contains(QLatin1String(ROZ_SOURCE_DIR "/src/")))
            continue;
        ++compiles;
        QVERIFY2(line.contains(QRegularExpression(QStringLiteral(" -D_FORTIFY_SOURCE=[23] "))), qPrintable(line));
        QVERIFY2(line.contains(QRegularExpression(QStringLiteral(" -O[123s] "))), qPrintable(line));
        QVERIFY2(line.contains(QLatin1String(" -fstack-protector-strong ")), qPrintable(line));
        QVERIFY2(line.contains(QLatin1String(" -Werror=format-security ")), qPrintable(line));
    }
    QVERIFY(compiles > 20);
}

void tst_Package::everyFileBelongsToRoot()
{
    for (const QString& package : {program_, data_}) {
        const Run contents = tool(QStringLiteral("dpkg-deb"), {"--contents", package});
        QCOMPARE(contents.exitCode, 0);
        for (const QString& line : contents.out.split(u'\n', Qt::SkipEmptyParts))
            QVERIFY2(line.section(u' ', 1, 1, QString::SectionSkipEmpty) == QLatin1String("root/root"), qPrintable(line));
    }
}

void tst_Package::unpackedPackagesHoldTheWholeLayout()
{
    const QStringList problems = layoutProblems(root_ + QStringLiteral("/usr"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
}

void tst_Package::desktopFilesAreValid()
{
    const Run entry = tool(QStringLiteral("desktop-file-validate"),
                           {root_ + QStringLiteral("/usr/share/applications/org.example.rozuvururi.desktop")});
    QVERIFY2(entry.exitCode == 0 && entry.out.trimmed().isEmpty(), qPrintable(entry.out));
    // The software centre's view: the entry, its menu entry and its icons, as installed, with
    // not even a pedantic note.
    const Run tree = tool(QStringLiteral("appstreamcli"), {"validate-tree", "--no-net", "--pedantic", root_});
    QVERIFY2(tree.exitCode == 0 && !tree.out.contains(QRegularExpression(QStringLiteral("(^|\\n)[EWIP]: "))),
             qPrintable(tree.out));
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

// Installed with dpkg beside a copy of this system's package database, into a root of the
// test's own: dpkg itself checks that every dependency is met, and removal leaves nothing.
void tst_Package::packagesInstallAndGoAwayCleanly()
{
    const QString system = work_.filePath(QStringLiteral("system"));
    const QString admin = system + QStringLiteral("/var/lib/dpkg");
    for (const char* folder : {"info", "updates", "triggers"})
        QVERIFY(QDir().mkpath(admin + QLatin1Char('/') + QLatin1String(folder)));
    QVERIFY(QFile::copy(QStringLiteral("/var/lib/dpkg/status"), admin + QStringLiteral("/status")));
    const QStringList dpkg{"--force-not-root", "--root=" + system, "--admindir=" + admin, "--log=/dev/null"};
    const auto installed = [&](const QString& package) {
        return tool(QStringLiteral("dpkg-query"), {"--admindir=" + admin, "-W", "-f", "${db:Status-Status}", package}).out;
    };

    // The program alone lacks its data.
    QVERIFY(tool(QStringLiteral("dpkg"), dpkg + QStringList{"-i", program_}).exitCode != 0);
    tool(QStringLiteral("dpkg"), dpkg + QStringList{"--purge", "rozuvururi"});
    const Run install = tool(QStringLiteral("dpkg"), dpkg + QStringList{"-i", data_, program_});
    QVERIFY2(install.exitCode == 0, qPrintable(install.out));
    QCOMPARE(installed("rozuvururi"), QString("installed"));
    QCOMPARE(installed("rozuvururi-data"), QString("installed"));
    QVERIFY(QFileInfo(system + QStringLiteral("/usr/bin/rozuvururi")).isExecutable());
    QVERIFY(QFileInfo::exists(system + QStringLiteral("/usr/" ROZ_INSTALL_DATADIR "/Data/Lijst.txt")));
    // The data cannot go while the program needs it.
    QVERIFY(tool(QStringLiteral("dpkg"), dpkg + QStringList{"-r", "rozuvururi-data"}).exitCode != 0);

    const Run remove = tool(QStringLiteral("dpkg"), dpkg + QStringList{"--purge", "rozuvururi", "rozuvururi-data"});
    QVERIFY2(remove.exitCode == 0, qPrintable(remove.out));
    QVERIFY(installed("rozuvururi") != QLatin1String("installed"));
    QVERIFY(installed("rozuvururi-data") != QLatin1String("installed"));
    QDirIterator left(system + QStringLiteral("/usr"), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                      QDirIterator::Subdirectories);
    QStringList remaining;
    while (left.hasNext())
        remaining << left.next();
    QVERIFY2(remaining.isEmpty(), qPrintable(remaining.join(u'\n')));
}

void tst_Package::lintianFindsNothing()
{
    const Run lintian = tool(QStringLiteral("lintian"), {"--fail-on", "error,warning", "--tag-display-limit", "0", program_, data_}, 600000);
    // What lintian still notes (information, not warnings) is shown in the test's output.
    if (!lintian.out.trimmed().isEmpty())
        qInfo().noquote() << lintian.out.trimmed();
    QVERIFY2(lintian.exitCode == 0, qPrintable(lintian.out));
    QVERIFY2(!lintian.out.contains(QRegularExpression(QStringLiteral("(^|\\n)[EW]: "))), qPrintable(lintian.out));
}

QTEST_GUILESS_MAIN(tst_Package)
#include "tst_package.moc"
