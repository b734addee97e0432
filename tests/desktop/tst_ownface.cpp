#include "TestSupport.h"

#include "ProcessSignals.h"
#include "app/frmStart.h"
#include "info/frmGebruik.h"
#include "kit/MessageBoxes.h"
#include "kit/OwnFace.h"
#include "app/ProgramNames.h"
#include "kit/Program.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

// The face that the system gives for Arial.
QString arialFace()
{
    return QFontInfo(QFont(OwnFace::Family)).family();
}

// Every text-showing control of a widget whose face is not the one Arial resolves to.
QStringList controlsInOtherFaces(const QWidget* top)
{
    QStringList others;
    const QString arial = arialFace();
    for (QWidget* w : top->findChildren<QWidget*>()) {
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLineEdit*>(w)
            && !qobject_cast<QPlainTextEdit*>(w))
            continue;
        if (const QString face = QFontInfo(w->font()).family(); face != arial)
            others << w->objectName() + QStringLiteral(": ") + face;
    }
    return others;
}

// The program as a desktop starts it, offscreen, with the fonts that a fontconfig
// configuration gives it; what it writes on the log is kept.
struct ProgramRun {
    QString log;
    bool endedInOrder = false;
};

ProgramRun runProgramWithFonts(const QString& fontconfigFile)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!fontconfigFile.isEmpty())
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), fontconfigFile);
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(QStringLiteral(ROZ_SOURCE_DIR "/data"));
    program.start(QStringLiteral(ROZ_PROGRAM), {});
    ProgramRun run;
    if (!program.waitForStarted())
        return run;
    // Past the splash's 3000 ms: the introduction is shown and the start screen loaded.
    QTest::qWait(4000);
    if (program.state() == QProcess::Running && catchesSignal(program.processId(), SIGTERM)) {
        program.terminate();
        run.endedInOrder = program.waitForFinished(20000) && program.exitStatus() == QProcess::NormalExit
                           && program.exitCode() == 0;
    }
    run.log = QString::fromLocal8Bit(program.readAllStandardError());
    return run;
}

const QString OtherWidthsLine = QStringLiteral("Arial is not on this system");

} // namespace

// Every text the program shows is set in Arial (Liberation Sans standing in), never in what
// the system calls sans-serif; a face of other widths is named once on the log.
class tst_OwnFace : public QObject {
    Q_OBJECT
private slots:
    void arialResolvesToAFaceOfArialsWidths();
    void widthsOfAnotherFaceAreNoticed();
    void messageBoxesAreSetInArial();
    void screensAreSetInArial();
    void anotherFaceIsNamedOnceOnTheLog_data();
    void anotherFaceIsNamedOnceOnTheLog();
};

void tst_OwnFace::arialResolvesToAFaceOfArialsWidths()
{
    QVERIFY2(OwnFace::hasArialWidths(QFont(OwnFace::Family)), qPrintable(arialFace()));
    QVERIFY(OwnFace::hasArialWidths(QFont(QStringLiteral("Liberation Sans"))));
}

void tst_OwnFace::widthsOfAnotherFaceAreNoticed()
{
    int checked = 0;
    for (const char* other : {"Liberation Mono", "DejaVu Sans", "Liberation Serif", "DejaVu Sans Mono"}) {
        const QFont font{QString::fromLatin1(other)};
        // Only faces that are on this system: another name resolves to a stand-in.
        if (QFontInfo(font).family() != QLatin1String(other))
            continue;
        QVERIFY2(!OwnFace::hasArialWidths(font), other);
        ++checked;
    }
    QVERIFY(checked >= 2);
}

void tst_OwnFace::messageBoxesAreSetInArial()
{
    // The system's sans-serif is another face here, so the check can tell them apart.
    QVERIFY(QFontInfo(QFont(QStringLiteral("sans-serif"))).family() != arialFace());
    for (const bool question : {true, false}) {
        QStringList faces;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            for (const char* name : {"qt_msgbox_label"})
                if (auto* label = box->findChild<QLabel*>(QString::fromLatin1(name)))
                    faces << QFontInfo(label->font()).family();
            for (QAbstractButton* button : box->buttons())
                faces << QFontInfo(button->font()).family();
            box->done(QMessageBox::No);
        });
        if (question)
            askYesNo(nullptr, QStringLiteral("Ben je zeker dat je wil stoppen ?"), QStringLiteral("Spijtig - berichtje"));
        else
            tell(nullptr, QStringLiteral("Sorry vriendje !"), ApplicationTitle);
        QVERIFY(faces.size() >= 2);
        for (const QString& face : faces)
            QCOMPARE(face, arialFace());
    }
}

void tst_OwnFace::screensAreSetInArial()
{
    DataFolder data;
    QWidget* start = showStartScreen();
    QVERIFY(start);
    QVERIFY2(controlsInOtherFaces(start).isEmpty(), qPrintable(controlsInOtherFaces(start).join(u'\n')));
    // The agreement's text is in the toolkit's font of the layouts: the application's font.
    auto* agreement = new frmGebruik;
    agreement->showScreen();
    QVERIFY2(controlsInOtherFaces(agreement).isEmpty(), qPrintable(controlsInOtherFaces(agreement).join(u'\n')));
    closeAllScreens();
}

void tst_OwnFace::anotherFaceIsNamedOnceOnTheLog_data()
{
    QTest::addColumn<QString>("onlyFace");
    QTest::addColumn<int>("lines");
    QTest::newRow("the system's fonts") << QString() << 0;
    // A typewriter face alone, as a minimal system had it.
    QTest::newRow("no face of Arial's widths") << QStringLiteral("Liberation Mono") << 1;
    QTest::newRow("no font at all") << QStringLiteral("(none)") << 1;
}

void tst_OwnFace::anotherFaceIsNamedOnceOnTheLog()
{
    QFETCH(QString, onlyFace);
    QFETCH(int, lines);
    QTemporaryDir folder;
    QString configuration;
    if (!onlyFace.isEmpty()) {
        // A fontconfig configuration whose only font folder holds that face or nothing.
        const QString fonts = folder.filePath(QStringLiteral("fonts"));
        QVERIFY(QDir().mkpath(fonts));
        if (onlyFace != QLatin1String("(none)")) {
            QProcess match;
            match.start(QStringLiteral("fc-match"), {"--format=%{file}", onlyFace});
            QVERIFY(match.waitForFinished());
            const QString file = QString::fromLocal8Bit(match.readAllStandardOutput());
            QVERIFY2(QFile::copy(file, fonts + QStringLiteral("/") + QFileInfo(file).fileName()), qPrintable(file));
        }
        configuration = folder.filePath(QStringLiteral("fonts.conf"));
        QFile file(configuration);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                                  "<fontconfig><dir>%1</dir><cachedir>%2</cachedir></fontconfig>\n")
                       .arg(fonts, folder.filePath(QStringLiteral("cache")))
                       .toUtf8());
    }
    const ProgramRun run = runProgramWithFonts(configuration);
    QVERIFY2(run.endedInOrder, qPrintable(run.log));
    QCOMPARE(run.log.count(OtherWidthsLine), lines);
    if (onlyFace == QLatin1String("Liberation Mono"))
        QVERIFY2(run.log.contains(QLatin1String("\"Liberation Mono\"")), qPrintable(run.log));
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    Program::install(app, ProgramNames);
    tst_OwnFace test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ownface.moc"
