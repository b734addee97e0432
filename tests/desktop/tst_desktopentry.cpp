#include "kit/Program.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace {

// The keys of the menu entry's [Desktop Entry] group, untranslated.
QHash<QString, QString> desktopEntry(const QString& path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && !line.startsWith(u'#'))
            keys.insert(line.left(equals), line.mid(equals + 1));
    }
    return keys;
}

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
};

void tst_DesktopEntry::programBelongsToItsMenuEntry()
{
    const auto entry = desktopEntry(EntryPath);
    QCOMPARE(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"), QFileInfo(EntryPath).fileName());
    // On X11 the window's class is the application's name: the entry says so for desktops
    // that match windows by their class.
    QCOMPARE(entry.value("StartupWMClass"), QCoreApplication::applicationName());
}

void tst_DesktopEntry::menuEntryStartsTheCommandWithTheProgramsIcon()
{
    const auto entry = desktopEntry(EntryPath);
    QCOMPARE(entry.value("Exec"), QString(ROZ_LAUNCHER_NAME));
    QCOMPARE(entry.value("Icon"), Program::DesktopFileName);
    QCOMPARE(entry.value("Name"), QString("Rozuvururi"));
    QCOMPARE(entry.value("Categories"), QString("Education;Music;"));
}

void tst_DesktopEntry::softwareCentreEntryLaunchesTheMenuEntry()
{
    const QString metainfo = read(QStringLiteral(ROZ_BINARY_DIR "/packaging/org.example.rozuvururi.metainfo.xml"));
    QVERIFY(metainfo.contains(QStringLiteral("<id>%1</id>").arg(Program::DesktopFileName)));
    QVERIFY(metainfo.contains(
        QStringLiteral("<launchable type=\"desktop-id\">%1</launchable>").arg(QFileInfo(EntryPath).fileName())));
    QVERIFY(metainfo.contains(QStringLiteral("<binary>" ROZ_LAUNCHER_NAME "</binary>")));
    QVERIFY(metainfo.contains(QStringLiteral("<release version=\"" ROZ_VERSION "\"")));
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Program::install(app);
    tst_DesktopEntry test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_desktopentry.moc"
