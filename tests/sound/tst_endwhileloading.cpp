#include "SoundFixtures.h"
#include "sound/SoundSource.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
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

        QProcess program;
        program.setWorkingDirectory(data.path());
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(ROZUVURURI_BINARY), {});
        QVERIFY(program.waitForStarted());
        // The splash shows for 3 s; then the start screen is loaded and sets the first track.
        QTest::qWait(3500);
        QCOMPARE(program.state(), QProcess::Running);
        clock.restart();
        program.terminate();
        QVERIFY(program.waitForFinished(10000));
        const qint64 end = clock.elapsed();
        qDebug("ended %lld ms after the request; preparing the track takes %lld ms", end, preparation);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(preparation > 1500, "the track keeps the loader busy when the request comes");
        QVERIFY(end < 1000);
    }
};

QTEST_GUILESS_MAIN(TestEndWhileLoading)
#include "tst_endwhileloading.moc"
