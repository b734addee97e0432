#include "SoundFixtures.h"
#include "sound/SoundSource.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using fixtures::MidiTrack;

namespace {

// A small MIDI file that asks for every instrument of the SoundFont, each of which is read when
// the file is prepared: seconds of work for the loader.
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

// The real program ends within a second of a termination request, even while its loader is in
// the middle of preparing a file that takes far longer.
class TestEndWhileLoading : public QObject {
    Q_OBJECT

private slots:
    void theProgramDoesNotWaitForTheLoader()
    {
        QTemporaryDir data;
        QVERIFY(QDir(data.path()).mkdir(QStringLiteral("Geluid")));
        const QString track = data.filePath(QStringLiteral("Geluid/radetsky.mid"));
        fixtures::writeBytes(track, everyInstrument());

        // How long the loader needs for it.
        QElapsedTimer clock;
        clock.start();
        QString error;
        std::shared_ptr<sound::MidiSynth> synth;
        QVERIFY(sound::openSoundFile(*sound::findSoundFile(track, error), 44100, synth, error));
        const qint64 preparation = clock.elapsed();
        synth.reset();

        // The program says when its loader starts on the track; the request comes right then.
        QProcess program;
        program.setWorkingDirectory(data.path());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("rozuvururi.sound.debug=true"));
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ROZUVURURI_BINARY), {});
        QVERIFY(program.waitForStarted());
        QByteArray said;
        QTRY_VERIFY_WITH_TIMEOUT((said += program.readAllStandardError()).contains("preparing") &&
                                     said.contains("radetsky.mid"),
                                 15000);
        QCOMPARE(program.state(), QProcess::Running);
        clock.restart();
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        const qint64 end = clock.elapsed();
        qDebug("ended %lld ms after the request; preparing the track takes %lld ms", end, preparation);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(end < 1000);
        // Had the end waited for the loader, it would have come no sooner than the track was ready.
        QVERIFY2(end + 200 < preparation, "the program ended before its loader could have finished the track");
    }
};

QTEST_GUILESS_MAIN(TestEndWhileLoading)
#include "tst_endwhileloading.moc"
