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
//   A buffer much longer than asked plays at that latency, whole (the player waits for the delay
//   the engine tells before it ends); a quantum the user forces on PipeWire is kept.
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
        QTest::addColumn<QString>("other");        // another variable of the user's, NAME=VALUE

        const QStringList choose{"--choose-buffer"};
        if (server_.kind() == SoundServer::Kind::PipeWire) {
            QTest::newRow("PipeWire's own driver") << choose << QString() << QByteArray() << "pipewire 512" << QString() << false << QString();
            QTest::newRow("the user's driver kept") << choose << "pulseaudio" << QByteArray() << "pulseaudio 128" << QString() << false << QString();
            QTest::newRow("a much longer buffer granted") << choose << "pulseaudio" << QByteArray("1500") << "pulseaudio 128" << QString() << false << QString();
            QTest::newRow("the user's quantum kept") << choose << QString() << QByteArray() << "pipewire 512" << QString() << false << "PIPEWIRE_QUANTUM=2048/48000";
        } else {
            QTest::newRow("the program's buffer") << choose << QString() << QByteArray() << "pulseaudio 128" << "10.00" << false << QString();
            QTest::newRow("the user's buffer kept") << choose << QString() << QByteArray("40") << "pulseaudio 128" << "40.00" << false << QString();
            QTest::newRow("a much longer buffer granted") << choose << QString() << QByteArray("1500") << "pulseaudio 128" << "1500.00" << false << QString();
            QTest::newRow("in hexadecimal, as libpulse reads it") << choose << QString() << QByteArray("0x28") << "pulseaudio 128" << "40.00" << false << QString();
            // libpulse ignores these, so the program's own request holds. Without the program's
            // request, libpulse itself shows that it ignores them: SDL's one period is asked.
            for (const char* malformed : {"", "0", "-5", "1e9", " 40 ", "40ms", "4294967296"}) {
                QTest::addRow("PULSE_LATENCY_MSEC=\"%s\"", malformed) << choose << QString() << QByteArray(malformed)
                                                                     << "pulseaudio 128" << "10.00" << true << QString();
                QTest::addRow("not asked, PULSE_LATENCY_MSEC=\"%s\"", malformed)
                    << QStringList() << QString() << QByteArray(malformed) << "pulseaudio 512" << "11.61" << false << QString();
            }
            QTest::newRow("not asked: one long period") << QStringList() << QString() << QByteArray() << "pulseaudio 512" << "11.61" << false << QString();
            QTest::newRow("not asked, the user's buffer") << QStringList() << QString() << QByteArray("0x28") << "pulseaudio 128" << "40.00" << false << QString();
        }
        QTest::newRow("through ALSA's PulseAudio plug-in") << choose << "alsa" << QByteArray() << "alsa 512" << QString() << false << QString();
    }

    void theSoundReachesTheServer()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, driver);
        QFETCH(QByteArray, userLatency);
        QFETCH(QString, played);
        QFETCH(QString, askedLatency);
        QFETCH(bool, latencyTold);
        QFETCH(QString, other);

        // Through the plug-in long enough for its stream to hang, where it would.
        const int rate = 44100;
        const int seconds = driver == "alsa" ? 3 : 1;
        const QString tone = dir_.filePath("tone.wav");
        fixtures::writeWav(tone, fixtures::sine(seconds * rate, 2, rate, 440, 0.5f), 2, rate);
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
        if (!other.isEmpty())
            environment.insert(other.section('=', 0, 0), other.section('=', 1));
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
        QTRY_VERIFY_WITH_TIMEOUT(recorder.loudFrames() > seconds * rate * 7 / 10, 30000);
        // And the player's stream has gone with it: none was left open behind it.
        QTRY_COMPARE_WITH_TIMEOUT(server_.pactl({"list", "short", "sink-inputs"}).trimmed(), QString(), 30000);
    }
};

QTEST_GUILESS_MAIN(TestSoundServer)
#include "tst_soundserver.moc"
