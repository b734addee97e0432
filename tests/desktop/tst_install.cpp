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

QString linkOf(qint64 pid, const char* what)
{
    return QFileInfo(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(what))).symLinkTarget();
}

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// The environment of a terminal without any display: a program that tried to open a window
// there would abort.
QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    return environment;
}

} // namespace

// `cmake --install` into a folder of its own: the whole layout, the command on the PATH that
// starts the program in its data folder from wherever the install lies, and the copyright
// file that names every part that is not ours.
class tst_Install : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void installHoldsTheWholeLayout();
    void launcherStartsTheProgramInItsDataFolder_data();
    void launcherStartsTheProgramInItsDataFolder();
    void helpAndVersionAnswerWithoutAWindow_data();
    void helpAndVersionAnswerWithoutAWindow();
    void otherArgumentsAreRefused_data();
    void otherArgumentsAreRefused();
    void missingProgramIsReported();
    void copyrightNamesEveryClipArtSourceAndTheTermsOfUse();

private:
    // A copy of the install elsewhere: a moved or unpacked install.
    QString copyOfInstall();

    QTemporaryDir work_;
    QString prefix_;
};

void tst_Install::initTestCase()
{
    QVERIFY(work_.isValid());
    prefix_ = work_.filePath(QStringLiteral("prefix"));
    QProcess install;
    install.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    install.start(QStringLiteral(ROZ_CMAKE_COMMAND), {"--install", ROZ_BINARY_DIR, "--prefix", prefix_});
    QVERIFY(install.waitForFinished(120000));
    QCOMPARE(install.exitCode(), 0);
}

QString tst_Install::copyOfInstall()
{
    const QString copy = work_.filePath(QStringLiteral("elsewhere/unpacked"));
    QDir(copy).removeRecursively();
    QDir().mkpath(copy);
    // Links stay links, as an unpacked archive has them.
    const int copied = QProcess::execute(QStringLiteral("cp"), {"-a", prefix_ + QStringLiteral("/."), copy});
    return copied == 0 ? copy : QString();
}

void tst_Install::installHoldsTheWholeLayout()
{
    const QStringList problems = layoutProblems(prefix_);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
}

void tst_Install::launcherStartsTheProgramInItsDataFolder_data()
{
    QTest::addColumn<bool>("moved");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("passedOn");
    QTest::newRow("where it was installed") << false << QStringList{} << QStringList{};
    QTest::newRow("moved elsewhere") << true << QStringList{} << QStringList{};
    // The program reads the music's choice itself.
    QTest::newRow("music off") << false << QStringList{"--muziek", "uit"} << QStringList{"--muziek=uit"};
    QTest::newRow("music, English") << false << QStringList{"--music=off"} << QStringList{"--muziek=off"};
}

void tst_Install::launcherStartsTheProgramInItsDataFolder()
{
    QFETCH(bool, moved);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, passedOn);
    const QString prefix = moved ? copyOfInstall() : prefix_;
    QVERIFY(!prefix.isEmpty());
    const QDir root(prefix);
    QTemporaryDir somewhereElse;

    QProcess launcher;
    launcher.setWorkingDirectory(somewhereElse.path());
    launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    launcher.start(root.filePath(Installed::launcher()), arguments);
    QVERIFY(launcher.waitForStarted());
    // The command becomes the program itself, which then takes charge of the end.
    QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(launcher.processId(), SIGTERM), 20000);
    QCOMPARE(linkOf(launcher.processId(), "exe"), QFileInfo(root.filePath(Installed::program())).canonicalFilePath());
    QCOMPARE(linkOf(launcher.processId(), "cwd"), QFileInfo(root.filePath(Installed::dataFolder())).canonicalFilePath());
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(launcher.processId()));
    QVERIFY(commandLine.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLocal8Bit(commandLine.readAll()).split(u'\0', Qt::SkipEmptyParts).mid(1), passedOn);

    launcher.terminate();
    QVERIFY(launcher.waitForFinished(20000));
    QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
    QCOMPARE(launcher.exitCode(), 0);
}

void tst_Install::helpAndVersionAnswerWithoutAWindow_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    const QString version = QStringLiteral("ROZUVURURI Versie " ROZ_VERSION "\n");
    QTest::newRow("--version") << "--version" << version;
    QTest::newRow("-v") << "-v" << version;
    QTest::newRow("--help") << "--help" << QString();
    QTest::newRow("-h") << "-h" << QString();
}

void tst_Install::helpAndVersionAnswerWithoutAWindow()
{
    QFETCH(QString, option);
    QFETCH(QString, expected);
    const Run answer = run(QDir(prefix_).filePath(Installed::launcher()), {option}, withoutDisplay());
    QCOMPARE(answer.exitCode, 0);
    QCOMPARE(answer.err, QString());
    if (!expected.isEmpty()) {
        QCOMPARE(answer.out, expected);
        return;
    }
    QVERIFY2(answer.out.contains(QLatin1String("--version")), qPrintable(answer.out));
    // The help says where the program reads its data.
    const QString data = QDir::cleanPath(QDir(prefix_).filePath(Installed::dataFolder()));
    QVERIFY2(answer.out.contains(data), qPrintable(answer.out));
}

void tst_Install::otherArgumentsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("named");
    QTest::newRow("unknown option") << QStringList{"--volledig-scherm"} << "volledig-scherm";
    QTest::newRow("a file") << QStringList{"Lijst.txt"} << "Lijst.txt";
}

void tst_Install::otherArgumentsAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, named);
    const Run answer = run(QDir(prefix_).filePath(Installed::launcher()), arguments, withoutDisplay());
    QCOMPARE(answer.exitCode, 1);
    QCOMPARE(answer.out, QString());
    QVERIFY2(answer.err.contains(named), qPrintable(answer.err));
}

void tst_Install::missingProgramIsReported()
{
    const QString prefix = copyOfInstall();
    QVERIFY(!prefix.isEmpty());
    const QString program = QDir(prefix).filePath(Installed::program());
    QVERIFY(QFile::remove(program));
    const Run answer = run(QDir(prefix).filePath(Installed::launcher()), {}, withoutDisplay());
    QCOMPARE(answer.exitCode, 1);
    QVERIFY2(answer.err.contains(QDir::cleanPath(program)), qPrintable(answer.err));
}

void tst_Install::copyrightNamesEveryClipArtSourceAndTheTermsOfUse()
{
    QFile file(QDir(prefix_).filePath(QStringLiteral(ROZ_INSTALL_DOCDIR "/copyright")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString copyright = QString::fromUtf8(file.readAll());
    // The source lines wrap, so a name is looked for with the blanks that follow it taken out.
    QString unwrapped = copyright;
    unwrapped.replace(QRegularExpression(QStringLiteral("\n "))," ");

    // Every picture adapted from the Open Clip Art Library, with each of its sources.
    const QRegularExpression sourceComment(QStringLiteral("<!-- source: openclipart [^ ]+ (.*?)-->"));
    const QRegularExpression clipArtFile(QStringLiteral("[a-z0-9_]+(?:/[a-z0-9_]+)+\\.svg"));
    int adapted = 0;
    QDirIterator svgs(QStringLiteral(ROZ_SOURCE_DIR "/assets/beeld/svg"), {"*.svg"});
    while (svgs.hasNext()) {
        const QString path = svgs.next();
        QFile svg(path);
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch comment = sourceComment.match(QString::fromUtf8(svg.readAll()));
        if (!comment.hasMatch())
            continue;
        ++adapted;
        const QString picture = QStringLiteral("assets/beeld/svg/") + QFileInfo(path).fileName();
        QVERIFY2(copyright.contains(QStringLiteral("Files: ") + picture + u'\n'), qPrintable(picture));
        auto sources = clipArtFile.globalMatch(comment.captured(1));
        QVERIFY(sources.hasNext());
        while (sources.hasNext()) {
            const QString source = sources.next().captured();
            QVERIFY2(unwrapped.contains(source), qPrintable(picture + QStringLiteral(": ") + source));
        }
    }
    QVERIFY(adapted > 0);
    QVERIFY(copyright.contains(QLatin1String("License: public-domain\n")));

    // The program's own terms: the agreement screen's text, word for word, line by line.
    QFile agreement(QStringLiteral(ROZ_SOURCE_DIR "/src/info/texts/overeenkomst.txt"));
    QVERIFY(agreement.open(QIODevice::ReadOnly));
    QString terms;
    for (const QString& line : QString::fromUtf8(agreement.readAll()).trimmed().split(u'\n'))
        terms += (line.isEmpty() ? QStringLiteral(" .") : u' ' + line) + u'\n';
    QVERIFY(copyright.contains(QStringLiteral("License: LicenseRef-VELDANO-FreeWare\n") + terms));
}

QTEST_GUILESS_MAIN(tst_Install)
#include "tst_install.moc"
