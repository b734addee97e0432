#include "SoundFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <cstring>

// The engine on a real sound server: a PulseAudio of the test's own with one null sink, whose
// monitor is recorded. The server is asked for the engine's 10 ms buffer, with the device in
// periods of 128 frames; a buffer the user asked for is kept; and the engine that was not told
// to ask keeps SDL's one long period. In each case the sound reaches the sink.
class TestSoundServer : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QProcess server_;
    QString socket_;
    QString log_;

    QProcessEnvironment clientEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PULSE_SERVER", "unix:" + socket_);
        environment.insert("SDL_AUDIODRIVER", "pulseaudio");
        environment.remove("PULSE_LATENCY_MSEC");
        return environment;
    }

    // pactl's answer to `arguments`, or nothing when it did not answer.
    QString ask(const QStringList& arguments) const
    {
        QProcess pactl;
        pactl.setProcessEnvironment(clientEnvironment());
        pactl.start("pactl", arguments);
        if (!pactl.waitForFinished(10000) || pactl.exitStatus() != QProcess::NormalExit || pactl.exitCode() != 0)
            return {};
        return QString::fromUtf8(pactl.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        socket_ = dir_.filePath("native");
        log_ = dir_.filePath("server.log");
        QDir(dir_.path()).mkdir("runtime");
        QFile::setPermissions(dir_.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", dir_.filePath("runtime"));
        environment.insert("HOME", dir_.path());
        server_.setProcessEnvironment(environment);
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start("pulseaudio",
                      {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disable-shm=yes", "--log-level=info",
                       "--log-target=file:" + log_, "--load=module-null-sink sink_name=out",
                       "--load=module-native-protocol-unix auth-anonymous=1 socket=" + socket_});
        QVERIFY2(server_.waitForStarted(), "pulseaudio (package pulseaudio) could not be started");
        QTRY_VERIFY_WITH_TIMEOUT(!ask({"info"}).isEmpty(), 30000);
    }

    void cleanupTestCase()
    {
        server_.terminate();
        if (!server_.waitForFinished(10000))
            server_.kill();
    }

    void theSoundReachesTheServer_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("userLatency");
        QTest::addColumn<QString>("askedLatency");
        QTest::addColumn<int>("period");
        QTest::newRow("the program's buffer") << QStringList{"--choose-buffer"} << QString() << "10.00" << 128;
        QTest::newRow("the user's buffer kept") << QStringList{"--choose-buffer"} << "40" << "40.00" << 128;
        QTest::newRow("not asked: one long period") << QStringList() << QString() << "11.61" << 512;
    }

    void theSoundReachesTheServer()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, userLatency);
        QFETCH(QString, askedLatency);
        QFETCH(int, period);

        const QString tone = dir_.filePath("tone.wav");
        fixtures::writeWav(tone, fixtures::sine(44100 / 2, 2, 44100, 440, 0.5f), 2, 44100);
        QFile log(log_);
        QVERIFY(log.open(QIODevice::ReadOnly));
        log.seek(log.size());

        QProcess recorder;
        recorder.setProcessEnvironment(clientEnvironment());
        recorder.start("parec", {"--raw", "--format=s16le", "--rate=44100", "--channels=2", "-d", "out.monitor"});
        QVERIFY(recorder.waitForStarted());
        // Recording before the player starts, however slowly the recorder came up.
        QTRY_VERIFY_WITH_TIMEOUT(!ask({"list", "short", "source-outputs"}).trimmed().isEmpty(), 30000);

        QProcess player;
        QProcessEnvironment environment = clientEnvironment();
        if (!userLatency.isEmpty())
            environment.insert("PULSE_LATENCY_MSEC", userLatency);
        player.setProcessEnvironment(environment);
        player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player.start(QStringLiteral(SOUNDSERVER_PLAYER), arguments << tone);
        QVERIFY(player.waitForFinished(120000));
        QCOMPARE(player.exitCode(), 0);
        QCOMPARE(QString::fromLatin1(player.readAllStandardOutput()).trimmed(), "pulseaudio " + QString::number(period));

        // What the server logged of the player's stream.
        QString said;
        QTRY_VERIFY_WITH_TIMEOUT((said += QString::fromUtf8(log.readAll())).contains("Final latency"), 30000);
        QVERIFY2(said.contains("Requested tlength=" + askedLatency + " ms"), qPrintable(said));

        // The tone at the sink: its half second holds some 0.44 s of frames above -20 dBFS.
        QByteArray recorded;
        const auto loudFrames = [&] {
            recorded += recorder.readAllStandardOutput();
            int loud = 0;
            for (qsizetype at = 0; at + 4 <= recorded.size(); at += 4) {
                std::int16_t left = 0;
                std::memcpy(&left, recorded.constData() + at, 2);
                loud += left > 3276 || left < -3276;
            }
            return loud;
        };
        QTRY_VERIFY_WITH_TIMEOUT(loudFrames() > 44100 * 4 / 10, 30000);
        recorder.terminate();
        recorder.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestSoundServer)
#include "tst_soundserver.moc"
