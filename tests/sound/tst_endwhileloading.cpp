#include "SoundFixtures.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using fixtures::MidiTrack;

namespace {

// A small MIDI file that asks for every instrument of the SoundFont, each of which is read when
// the file is prepared.
QByteArray everyInstrument()
{
    MidiTrack track;
    for (int program = 0; program < 128; ++program) {
        for (int channel = 0; channel < 16; ++channel) {
            if (channel == 9)
                track.controller(0, 9, 0, 0).program(0, 9, (program * 8) % 128);
            else
                track.program(1, channel, program);
        }
    }
    return fixtures::midiFile(0, 480, {track.noteOn(0, 0, 60, 100).noteOff(480, 0, 60).chunk()});
}

} // namespace

// The real program ends in order on a termination request while its loader is in the middle of
// preparing a file: one whose instruments are read only once the program is ending, and one
// whose instruments never come. The program run here reads its instruments through a SoundFont
// that is as slow as each case asks (SlowInstruments.cpp), so that the preparation is still
// going on at the request, however fast the machine.
class TestEndWhileLoading : public QObject {
    Q_OBJECT

private slots:
    void theProgramDoesNotWaitForTheLoader_data()
    {
        QTest::addColumn<QString>("slowInstruments");
        QTest::addColumn<bool>("loaderLeftBehind");
        // The preparation stops at its next instrument, and the loader ends with the program.
        QTest::newRow("every instrument comes only at the end") << QStringLiteral("until-the-end") << false;
        // The loader cannot end: the program does not wait for it.
        QTest::newRow("an instrument that never comes") << QStringLiteral("never") << true;
    }

    void theProgramDoesNotWaitForTheLoader()
    {
        QFETCH(QString, slowInstruments);
        QFETCH(bool, loaderLeftBehind);

        QTemporaryDir data;
        QVERIFY(QDir(data.path()).mkdir(QStringLiteral("Geluid")));
        fixtures::writeBytes(data.filePath(QStringLiteral("Geluid/radetsky.mid")), everyInstrument());

        // The program says when its loader starts on the track, and the slow SoundFont when the
        // loader is inside the track's first instrument; the request comes right then.
        QProcess program;
        program.setWorkingDirectory(data.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("rozuvururi.sound.debug=true"));
        environment.insert(QStringLiteral("SLOW_INSTRUMENTS"), slowInstruments);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ROZUVURURI_SLOW_INSTRUMENTS), {});
        QVERIFY(program.waitForStarted());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += program.readAllStandardError()).contains("reading the instrument"), 60000);
        QVERIFY2(said.contains("preparing") && said.contains("radetsky.mid"), said.constData());
        QCOMPARE(program.state(), QProcess::Running);
        program.terminate();
        QVERIFY(program.waitForFinished(60000));
        said += program.readAllStandardError();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        if (loaderLeftBehind)
            QVERIFY2(said.contains("the loader is still busy with a sound file: the program ends without waiting for it"),
                     said.constData());
    }
};

QTEST_GUILESS_MAIN(TestEndWhileLoading)
#include "tst_endwhileloading.moc"
