#include "SoundFixtures.h"
#include "SoundServer.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using fixtures::SoundServer;

// The engine on a real sound server of the test's own (PulseAudio, or PipeWire with WirePlumber
// and its PulseAudio service, as ROZ_TEST_SOUND_SERVER says), whose sink's monitor is recorded:
// which way the output goes, the buffer it asks for and keeps, and the sound arriving.
//   PipeWire: SDL's own pipewire driver, in periods of 512 frames, and no PulseAudio request; a
//   user's SDL_AUDIODRIVER=pulseaudio is kept, with the request.
//   PulseAudio: a 10 ms buffer asked, in periods of 128 frames; a PULSE_LATENCY_MSEC that libpulse
//   takes is kept, one it ignores is taken as unset (one log line); an engine not told to ask
//   keeps SDL's one long period.
//   Both: through ALSA's PulseAudio plug-in (SDL_AUDIODRIVER=alsa) nothing is asked, as the
//   plug-in's stream would hang on it: the sound plays and no stream is left behind.
class TestSoundServer : public QObject {
    Q_OBJECT

private:
    SoundServer server_;
    QTemporaryDir dir_;

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        QString why;
        QVERIFY2(server_.start(SoundServer::kindFromEnvironment(), &why), qPrintable(why));
        QFile alsa(dir_.filePath("asound.conf"));
        QVERIFY(alsa.open(QIODevice::WriteOnly));
        alsa.write("pcm.!default { type pulse }\nctl.!default { type pulse }\n");
    }

    void theSoundReachesTheServer_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("driver");       // SDL_AUDIODRIVER, empty for SDL's choice
        QTest::addColumn<QByteArray>("userLatency"); // PULSE_LATENCY_MSEC, null for unset
        QTest::addColumn<QString>("played");       // the driver and the period the engine ran on
        QTest::addColumn<QString>("askedLatency"); // PulseAudio's log, empty for no check
        QTest::addColumn<bool>("latencyTold");     // the log says the user's value is not taken

        const QStringList choose{"--choose-buffer"};
        if (server_.kind() == SoundServer::Kind::PipeWire) {
            QTest::newRow("PipeWire's own driver") << choose << QString() << QByteArray() << "pipewire 512" << QString() << false;
            QTest::newRow("the user's driver kept") << choose << "pulseaudio" << QByteArray() << "pulseaudio 128" << QString() << false;
        } else {
            QTest::newRow("the program's buffer") << choose << QString() << QByteArray() << "pulseaudio 128" << "10.00" << false;
            QTest::newRow("the user's buffer kept") << choose << QString() << QByteArray("40") << "pulseaudio 128" << "40.00" << false;
            QTest::newRow("in hexadecimal, as libpulse reads it") << choose << QString() << QByteArray("0x28") << "pulseaudio 128" << "40.00" << false;
            // libpulse ignores these, so the program's own request holds.
            for (const char* malformed : {"", "0", "-5", "1e9", " 40 ", "40ms", "4294967296"})
                QTest::addRow("PULSE_LATENCY_MSEC=\"%s\"", malformed) << choose << QString() << QByteArray(malformed)
                                                                     << "pulseaudio 128" << "10.00" << true;
            QTest::newRow("not asked: one long period") << QStringList() << QString() << QByteArray() << "pulseaudio 512" << "11.61" << false;
        }
        QTest::newRow("through ALSA's PulseAudio plug-in") << choose << "alsa" << QByteArray() << "alsa 512" << QString() << false;
    }

    void theSoundReachesTheServer()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, driver);
        QFETCH(QByteArray, userLatency);
        QFETCH(QString, played);
        QFETCH(QString, askedLatency);
        QFETCH(bool, latencyTold);

        // Long enough for the plug-in's stream to hang, where it would.
        const int rate = 44100;
        const QString tone = dir_.filePath("tone.wav");
        fixtures::writeWav(tone, fixtures::sine(3 * rate, 2, rate, 440, 0.5f), 2, rate);
        const qsizetype logStart = server_.log().size();

        fixtures::MonitorRecorder recorder(server_);
        QVERIFY(recorder.start());

        QProcess player;
        QProcessEnvironment environment = server_.clientEnvironment();
        if (!userLatency.isNull())
            environment.insert("PULSE_LATENCY_MSEC", QString::fromLatin1(userLatency));
        if (!driver.isEmpty())
            environment.insert("SDL_AUDIODRIVER", driver);
        environment.insert("ALSA_CONFIG_PATH", dir_.filePath("asound.conf"));
        player.setProcessEnvironment(environment);
        player.start(QStringLiteral(SOUNDSERVER_PLAYER), arguments << tone);
        QVERIFY(player.waitForFinished(120000));
        const QString said = QString::fromLocal8Bit(player.readAllStandardError());
        QVERIFY2(player.exitCode() == 0, qPrintable(said));
        QCOMPARE(QString::fromLatin1(player.readAllStandardOutput()).section(' ', 0, 1).trimmed(), played);
        QCOMPARE(said.count("is not a number of milliseconds that libpulse takes"), latencyTold ? 1 : 0);

        if (!askedLatency.isEmpty()) {
            QString logged;
            QTRY_VERIFY_WITH_TIMEOUT((logged = server_.log().mid(logStart)).contains("Final latency"), 30000);
            QVERIFY2(logged.contains("Requested tlength=" + askedLatency + " ms"), qPrintable(logged));
        }

        // The tone at the sink: some 87 % of its frames lie above -20 dBFS; most of them arrive.
        QTRY_VERIFY_WITH_TIMEOUT(recorder.loudFrames() > 3 * rate * 7 / 10, 30000);
        // And the player's stream has gone with it: none was left open behind it.
        QTRY_COMPARE_WITH_TIMEOUT(server_.pactl({"list", "short", "sink-inputs"}).trimmed(), QString(), 30000);
    }
};

QTEST_GUILESS_MAIN(TestSoundServer)
#include "tst_soundserver.moc"
