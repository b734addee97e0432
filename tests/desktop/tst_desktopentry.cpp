/*
 * Checks that the running program, its menu entry and its software centre entry use the same
 * names. The menu entry is read from the source folder, the software centre entry from the build
 * folder. main gives the application its names before the tests run, since the first test reads
 * them back. The XML is searched as plain text, so spacing and the order of attributes count too.
 */
#include "app/ProgramNames.h"
#include "kit/Program.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

namespace {

// The keys of the menu entry's [Desktop Entry] group, untranslated.
QHash<QString, QString> desktopEntry(const QString& path)
{
    // A file that cannot be opened gives no keys; every value is then empty and the comparisons
    // fail.
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // The line is split at its first equals sign, so a value may hold more of them:
        // "Name=Rozuvururi" gives 4, the key "Name" and the value "Rozuvururi". Group headers and
        // blank lines have no sign and are skipped. A translated key such as "Name[nl]" keeps its
        // brackets and so does not replace "Name".
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && !line.startsWith(u'#'))
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}

// An unreadable file gives an empty string, in which the searches below find nothing and fail.
QString read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

const QString EntryPath = QStringLiteral(ROZ_SOURCE_DIR "/packaging/org.example.rozuvururi.desktop");

} // namespace

// The program, its menu entry and its software centre entry name one another alike, so that
// the desktop starts the program from the menu and shows its windows under the menu's icon.
class tst_DesktopEntry : public QObject {
    Q_OBJECT
private slots:
    void programBelongsToItsMenuEntry();
    void menuEntryStartsTheCommandWithTheProgramsIcon();
    void softwareCentreEntryLaunchesTheMenuEntry();
    void softwareCentreEntryShowsTheScreenshotsKeptWithTheProgram();
    void softwareCentreEntryRatesEveryContentAttribute();
};

void tst_DesktopEntry::programBelongsToItsMenuEntry()
{
    const auto entry = desktopEntry(EntryPath);
    // Qt's desktop file name is without the suffix, so it is added before comparing.
    QCOMPARE(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"), QFileInfo(EntryPath).fileName());
    // On X11 the window's class is the application's name: the entry says so for desktops
    // that match windows by their class.
    QCOMPARE(entry.value("StartupWMClass"), QCoreApplication::applicationName());
}

void tst_DesktopEntry::menuEntryStartsTheCommandWithTheProgramsIcon()
{
    const auto entry = desktopEntry(EntryPath);
    // The whole value is compared, so an argument after the command would fail too.
    QCOMPARE(entry.value("Exec"), QString(ROZ_LAUNCHER_NAME));
    QCOMPARE(entry.value("Icon"), DesktopFileName);
    QCOMPARE(entry.value("Name"), QString("Rozuvururi"));
    // The order and the closing semicolon are part of the comparison.
    QCOMPARE(entry.value("Categories"), QString("Education;Music;"));
}

void tst_DesktopEntry::softwareCentreEntryLaunchesTheMenuEntry()
{
    const QString metainfo = read(QStringLiteral(ROZ_BINARY_DIR "/packaging/org.example.rozuvururi.metainfo.xml"));
    QVERIFY(metainfo.contains(QStringLiteral("<id>%1</id>").arg(DesktopFileName)));
    QVERIFY(metainfo.contains(
        QStringLiteral("<launchable type=\"desktop-id\">%1</launchable>").arg(QFileInfo(EntryPath).fileName())));
    QVERIFY(metainfo.contains(QStringLiteral("<binary>" ROZ_LAUNCHER_NAME "</binary>")));
    // The tag is left open here, so that other attributes may follow the version.
    QVERIFY(metainfo.contains(QStringLiteral("<release version=\"" ROZ_VERSION "\"")));
}

void tst_DesktopEntry::softwareCentreEntryShowsTheScreenshotsKeptWithTheProgram()
{
    const QString metainfo = read(QStringLiteral(ROZ_BINARY_DIR "/packaging/org.example.rozuvururi.metainfo.xml"));
    const QString folder = QStringLiteral(ROZ_SOURCE_DIR "/packaging/screenshots/");
    QStringList named;
    // The captures are the width, the height and what follows the last slash of the address: 800,
    // 600 and start.png for a picture of that size and name.
    const QRegularExpression image(QStringLiteral("<image type=\"source\" width=\"(\\d+)\" height=\"(\\d+)\">[^<]*/([^/<]+)</image>"));
    for (auto match = image.globalMatch(metainfo); match.hasNext();) {
        const auto found = match.next();
        named << found.captured(3);
        const QImage shot(folder + found.captured(3));
        // The size is compared only once the picture has loaded.
        QVERIFY2(!shot.isNull(), qPrintable(found.captured(3)));
        QCOMPARE(shot.size(), QSize(found.captured(1).toInt(), found.captured(2).toInt()));
    }
    QVERIFY(metainfo.contains(QLatin1String("<screenshot type=\"default\">")));
    // Every screenshot kept is shown, and each of them once.
    QStringList kept = QDir(folder).entryList({"*.png"}, QDir::Files);
    // Both lists are sorted because the entry has an order of its own. Doubles stay in, so a
    // picture named twice makes the lists differ, as does an image tag the pattern does not match.
    named.sort();
    kept.sort();
    QCOMPARE(named, kept);
}

void tst_DesktopEntry::softwareCentreEntryRatesEveryContentAttribute()
{
    const QString metainfo = read(QStringLiteral(ROZ_BINARY_DIR "/packaging/org.example.rozuvururi.metainfo.xml"));
    // An attribute that is left out fails the loop below just like one with another value than
    // "none".
    QVERIFY(metainfo.contains(QLatin1String("<content_rating type=\"oars-1.1\">")));
    // The attributes of OARS 1.1, each said outright.
    for (const char* attribute :
         {"violence-cartoon", "violence-fantasy", "violence-realistic", "violence-bloodshed", "violence-sexual",
          "violence-desecration", "violence-slavery", "violence-worship", "drugs-alcohol", "drugs-narcotics",
          "drugs-tobacco", "sex-nudity", "sex-themes", "sex-homosexuality", "sex-prostitution", "sex-adultery",
          "sex-appearance", "language-profanity", "language-humor", "language-discrimination", "social-chat",
          "social-info", "social-audio", "social-location", "social-contacts", "money-purchasing", "money-gambling"})
        QVERIFY2(metainfo.contains(QStringLiteral("<content_attribute id=\"%1\">none</content_attribute>").arg(attribute)),
                 attribute);
    // Only the start of each address is checked.
    for (const char* kind : {"homepage", "help", "bugtracker"})
        QVERIFY2(metainfo.contains(QStringLiteral("<url type=\"%1\">https://").arg(kind)), kind);
}

int main(int argc, char* argv[])
{
    // Written out instead of QTEST_MAIN because the names must be installed between making the
    // application and running the tests.
    QApplication app(argc, argv);
    Program::install(app, ProgramNames);
    tst_DesktopEntry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopentry.moc"
