/*
 * Checks the background music from outside, through the start screen's player, its flag text
 * txtMuziek ("1" for on, "2" for off) and the two buttons. Each test gets a new data folder and an
 * empty command log from init(), and makes its changes to the track or to the choice at start
 * before it calls showStartScreen(). What follows is compared as commands in log_, as the player's
 * play state (2 while it plays, 0 when stopped) and, in one test, as the samples that came out of
 * the mixer. cleanup() puts back what outlives a test: the choice, the environment and the open
 * screens.
 */
#include "SoundFixtures.h"
#include "TestSupport.h"

#include "app/frmStart.h"
#include "app/Muziek.h"
#include "app/MusicAtStart.h"
#include "sound/AudioEngine.h"
#include "sound/Loader.h"
#include "sound/Mixer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The loudest sample of the mix over the next `seconds` of the output's own time, from the moment
// every file set so far is ready to sound. A player of silence keeps the output running meanwhile,
// so that quiet is mixed too (with nothing to play the output rests).
float loudestHeard(const DataFolder& data, double seconds)
{
    sound::AudioEngine& engine = sound::AudioEngine::instance();
    sound::Mixer& mixer = engine.mixer();
    const QString silence = data.path() + QStringLiteral("/silence.wav");
    // A tenth of a second in two channels: at 44100 frames a second, 4410 frames or 8820 samples.
    // Dividing before doubling keeps the number of samples even, so the last frame is whole.
    fixtures::writeWav(silence, std::vector<float>(mixer.sampleRate() / 10 * 2, 0.0f), 2, mixer.sampleRate());
    MediaPlayer keepsTheOutputRunning;
    // The file is far shorter than the span callers listen to (half a second), so a single pass
    // would not keep the output running to the end.
    keepsTheOutputRunning.setPlayCount(0);
    keepsTheOutputRunning.setFileName(silence);
    keepsTheOutputRunning.Play();
    // Without this wait the time a file takes to load would count as silence, and a track about to
    // sound could pass for a stopped one.
    engine.loader().waitUntilIdle();

    const auto frames = static_cast<std::uint64_t>(seconds * mixer.sampleRate());
    // The capture begins before the counter is read, so that frames mixed between the two calls
    // are not lost from the span. The 4096 extra frames leave room for them.
    mixer.startCapture(frames + 4096);
    const std::uint64_t from = mixer.framesMixed();
    // Counts mixed frames rather than elapsed time: half a second at 44100 is 22050 frames,
    // however slowly the machine delivers them. The 60000 ms only bounds the wait.
    [[maybe_unused]] const bool mixed = QTest::qWaitFor([&] { return mixer.framesMixed() >= from + frames; }, 60000);
    const sound::Mixer::Capture capture = mixer.takeCapture();
    return fixtures::peak(capture.stereo.data(), capture.stereo.size());
}

// The warnings written while it lives.
class LogLines {
public:
    // The old handler is stored first and then put back by the destructor, so a test that returns
    // early on a failed check still restores it.
    LogLines() : previous_(qInstallMessageHandler(&LogLines::keep)) { kept().clear(); }
    ~LogLines() { qInstallMessageHandler(previous_); }
    QStringList lines() const { return kept(); }

private:
    // Qt takes a plain function pointer as message handler, which cannot carry an object. The
    // lines therefore sit in one static list, shared by all instances and emptied by the
    // constructor: use one LogLines at a time.
    static QStringList& kept()
    {
        static QStringList lines;
        return lines;
    }
    static void keep(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        // Messages of other types are dropped here and not handed to the previous handler, so
        // debug output is missing while a LogLines lives.
        if (type == QtWarningMsg)
            kept() << message;
    }
    QtMessageHandler previous_;
};

} // namespace

// The background music: its start with the start screen, the music flag and its two buttons.
class tst_Muziek : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void wisselMuziekFollowsTheFlagAndTheMusic_data();
    void wisselMuziekFollowsTheFlagAndTheMusic();
    void startMuziekPlaysOnlyTheTrackStoredUnderItsExactName_data();
    void startMuziekPlaysOnlyTheTrackStoredUnderItsExactName();
    void uitThenAanStopsAndStartsTheMusic_data();
    void uitThenAanStopsAndStartsTheMusic();
    void buttonsStillSwapWhenTheFirstTrackIsMissing();
    void backgroundMusicPlaysOnUntilStopped();
    void schoolChoosesTheMusicAtStart_data();
    void schoolChoosesTheMusicAtStart();
    void startWithoutMusicOffersAanAndPlaysNothingUntilThen_data();
    void startWithoutMusicOffersAanAndPlaysNothingUntilThen();

private:
    // The recorder is given this very object, and the same test object serves all tests, so init()
    // has to empty it each time.
    PlayerLog log_;
    std::unique_ptr<DataFolder> data_;
};

// Qt Test runs this before each data row, not just once per test function, so no row sees the
// files or commands of another.
void tst_Muziek::init()
{
    log_ = {};
    recordPlayersInto(log_);
    data_ = std::make_unique<DataFolder>();
}

// Runs after a failed check as well, which is why the resets stand here and not at the end of the
// tests that need them. The screens close before the data folder goes, since their players may
// still use its files.
void tst_Muziek::cleanup()
{
    MusicAtStart::choose(MusicAtStart::Choice::On);
    qunsetenv("XDG_CONFIG_DIRS");
    closeAllScreens();
    data_.reset();
}

// With the flag on, the music that plays stops and the music that is stopped starts; any flag
// text but exactly "1" is off, and the music stops. What the player is told, and what the mix
// then holds.
void tst_Muziek::wisselMuziekFollowsTheFlagAndTheMusic_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("playingBefore");
    QTest::addColumn<QString>("call");
    QTest::addColumn<bool>("heard");
    // The flag alone does not decide: with "1" the call acts as a switch, so the same flag gives
    // Stop in this row and Play in the next.
    QTest::newRow("on, playing: it stops") << "1" << true << "MediaPlayer1.Stop" << false;
    QTest::newRow("on, stopped: it starts") << "1" << false << "MediaPlayer1.Play" << true;
    QTest::newRow("off, playing") << "2" << true << "MediaPlayer1.Stop" << false;
    QTest::newRow("off, stopped") << "2" << false << "MediaPlayer1.Stop" << false;
    QTest::newRow("flag empty counts as off") << "" << true << "MediaPlayer1.Stop" << false;
    // The flag is compared as it stands, without trimming: a blank before the 1 is enough to make
    // it off.
    QTest::newRow("flag ' 1' counts as off") << " 1" << true << "MediaPlayer1.Stop" << false;
}

void tst_Muziek::wisselMuziekFollowsTheFlagAndTheMusic()
{
    QFETCH(QString, flag);
    QFETCH(bool, playingBefore);
    QFETCH(QString, call);
    QFETCH(bool, heard);
    auto* start = showStartScreen();
    // Playing starts some time after the screen shows, so the state is awaited. Rows that begin
    // stopped also pass through playing first, so that their player has a file for Play to start.
    QTRY_COMPARE(start->MediaPlayer1->PlayState(), 2);
    if (!playingBefore)
        start->MediaPlayer1->Stop();
    start->txtMuziek->setText(flag);
    // Drops the commands of the screen's own start and of the Stop above, leaving only what
    // WisselMuziek() sends.
    log_.clear();

    Muziek::WisselMuziek();

    // Compared before loudestHeard() sets a second player to work.
    QCOMPARE(log_.commands(), QStringList{call});
    QCOMPARE(start->MediaPlayer1->PlayState(), heard ? 2 : 0);
    const float loudest = loudestHeard(*data_, 0.5);
    // A stopped player must leave exact zeros in the mix, as the only other sound is the silent
    // file. For a playing one any peak above 0.001 will do.
    if (heard)
        QVERIFY2(loudest > 0.001f, qPrintable(QString::number(loudest)));
    else
        QCOMPARE(loudest, 0.0f);
}

void tst_Muziek::startMuziekPlaysOnlyTheTrackStoredUnderItsExactName_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("plays");
    QTest::newRow("present") << "Geluid/radetsky.mid" << true;
    // Case matters in the file name but not in the folder name: GELUID is accepted here, while
    // Radetsky.mid in the next row is not.
    QTest::newRow("folder in capitals") << "GELUID/radetsky.mid" << true;
    QTest::newRow("file in other case") << "Geluid/Radetsky.mid" << false;
    QTest::newRow("missing") << "" << false;
}

void tst_Muziek::startMuziekPlaysOnlyTheTrackStoredUnderItsExactName()
{
    QFETCH(QString, stored);
    QFETCH(bool, plays);
    // The new data folder already holds the track. It goes first, or the row with the other
    // spelling would find it and play.
    data_->remove("Geluid/radetsky.mid");
    // Renames the folder instead of adding a second one, so that no Geluid is left beside GELUID.
    if (stored.startsWith("GELUID/"))
        QVERIFY(QDir(data_->path()).rename("Geluid", "GELUID"));
    if (!stored.isEmpty())
        data_->addMidi(stored);

    auto* start = showStartScreen();

    // The flag and the buttons below are the same in all rows: a missing track leaves the music
    // "on", with nothing playing.
    QCOMPARE(start->txtMuziek->text(), QString("1"));
    if (plays) {
        // The order counts too: the file is set before Play. Without a track neither command is
        // sent.
        QCOMPARE(log_.commands(), (QStringList{"MediaPlayer1.FileName " + data_->programPath("\\Geluid\\radetsky.mid"),
                                               "MediaPlayer1.Play"}));
        QTRY_COMPARE(start->MediaPlayer1->PlayState(), 2);
    } else {
        QVERIFY(log_.commands().isEmpty());
    }
    QVERIFY(control<Button>(start, "cmdUit")->isVisible() && control<Button>(start, "cmdUit")->isEnabled());
    QVERIFY(!control<Button>(start, "cmdAan")->isVisible() && !control<Button>(start, "cmdAan")->isEnabled());
}

void tst_Muziek::uitThenAanStopsAndStartsTheMusic_data()
{
    QTest::addColumn<bool>("withAccessKeys");
    QTest::newRow("clicks") << false;
    QTest::newRow("Alt+U, Alt+A") << true;
}

void tst_Muziek::uitThenAanStopsAndStartsTheMusic()
{
    QFETCH(bool, withAccessKeys);
    auto* start = showStartScreen();
    // Key presses go to the active window, so Alt+U could be lost if sent sooner.
    QVERIFY(QTest::qWaitForWindowActive(start));
    QTRY_COMPARE(start->MediaPlayer1->PlayState(), 2);
    log_.clear();

    if (withAccessKeys)
        pressAlt(start, 'u');
    else
        click(control<Button>(start, "cmdUit"));
    QTRY_COMPARE(start->txtMuziek->text(), QString("2"));
    QVERIFY(!control<Button>(start, "cmdUit")->isVisible() && !control<Button>(start, "cmdUit")->isEnabled());
    QVERIFY(control<Button>(start, "cmdAan")->isVisible() && control<Button>(start, "cmdAan")->isEnabled());
    // Stop and nothing else. Further down Play comes alone as well, without a new FileName: the
    // player still has its track from the start.
    QCOMPARE(log_.commands(), QStringList{"MediaPlayer1.Stop"});
    QCOMPARE(start->MediaPlayer1->PlayState(), 0);

    log_.clear();
    if (withAccessKeys)
        pressAlt(start, 'a');
    else
        click(control<Button>(start, "cmdAan"));
    QTRY_COMPARE(start->txtMuziek->text(), QString("1"));
    QVERIFY(control<Button>(start, "cmdUit")->isVisible() && control<Button>(start, "cmdUit")->isEnabled());
    QVERIFY(!control<Button>(start, "cmdAan")->isVisible() && !control<Button>(start, "cmdAan")->isEnabled());
    QCOMPARE(log_.commands(), QStringList{"MediaPlayer1.Play"});
    QTRY_COMPARE(start->MediaPlayer1->PlayState(), 2);
}

void tst_Muziek::buttonsStillSwapWhenTheFirstTrackIsMissing()
{
    // Must precede showStartScreen(), which looks for the track.
    data_->remove("Geluid/radetsky.mid");
    auto* start = showStartScreen();
    click(control<Button>(start, "cmdUit"));
    QCOMPARE(start->txtMuziek->text(), QString("2"));
    QVERIFY(control<Button>(start, "cmdAan")->isVisible());
    click(control<Button>(start, "cmdAan"));
    QCOMPARE(start->txtMuziek->text(), QString("1"));
    QVERIFY(control<Button>(start, "cmdUit")->isVisible());
    // Play on a player that has no file stays silent.
    QCOMPARE(start->MediaPlayer1->PlayState(), 0);
}

// The information text promises music that goes on playing: the track repeats until "&UIT".
void tst_Muziek::backgroundMusicPlaysOnUntilStopped()
{
    // A track of an eighth of a second (one note, 24 ticks at 96 a quarter): ten passes would
    // be over after 1.25 s.
    data_->addFile("Geluid/radetsky.mid", QByteArray::fromHex("4d546864" "00000006" "0000" "0001" "0060"
                                                              "4d54726b" "0000000c" "00903c64" "18803c00" "00ff2f00"));
    auto* start = showStartScreen();
    QTRY_COMPARE(start->MediaPlayer1->PlayState(), 2);
    // Two seconds of the output's own time, however long the test takes to see them.
    sound::Mixer& mixer = sound::AudioEngine::instance().mixer();
    // The count starts once the player is seen playing. Two seconds hold sixteen passes of 0.125
    // s, so a player that gave up after ten would have stopped by then.
    const std::uint64_t playing = mixer.framesMixed();
    QTRY_VERIFY_WITH_TIMEOUT(mixer.framesMixed() > playing + 2 * std::uint64_t(mixer.sampleRate()), 60000);
    QCOMPARE(start->MediaPlayer1->PlayState(), 2);
    click(control<Button>(start, "cmdUit"));
    QCOMPARE(start->MediaPlayer1->PlayState(), 0);
}

// The system's settings file and the command line, with what the music flag starts as and how
// many lines the log gets. "(folder)" puts a folder where the file would be, "(link)" a link to
// nothing, "(large)" a file of a megabyte.
void tst_Muziek::schoolChoosesTheMusicAtStart_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<int>("logLines");
    // A null array means that no file is written. The row "empty file" passes "", which is empty
    // but not null: that file exists and costs one log line, while a file that is absent costs
    // none.
    const QByteArray none;
    QTest::newRow("neither: on") << QStringList{} << none << "1" << 0;
    QTest::newRow("file uit") << QStringList{} << QByteArray("muziek=uit\n") << "2" << 0;
    QTest::newRow("file aan") << QStringList{} << QByteArray("muziek=aan\n") << "1" << 0;
    QTest::newRow("file OFF, blanks, CR LF") << QStringList{} << QByteArray("; school\r\nmuziek = OFF \r\n") << "2" << 0;
    QTest::newRow("file in a section of its own") << QStringList{} << QByteArray("[General]\nmuziek=off\n") << "2" << 0;
    QTest::newRow("command line uit") << QStringList{"--muziek=uit"} << none << "2" << 0;
    QTest::newRow("command line, value apart") << QStringList{"--music", "off"} << none << "2" << 0;
    QTest::newRow("command line over file") << QStringList{"--muziek=aan"} << QByteArray("muziek=uit\n") << "1" << 0;
    QTest::newRow("command line uit over file aan") << QStringList{"--muziek", "uit"} << QByteArray("muziek=aan") << "2" << 0;
    QTest::newRow("empty file") << QStringList{} << QByteArray("") << "1" << 1;
    QTest::newRow("binary file") << QStringList{} << QByteArray::fromHex("00ff10e2803d0a5b00c3") << "1" << 1;
    QTest::newRow("other value") << QStringList{} << QByteArray("muziek=zacht\n") << "1" << 1;
    QTest::newRow("two values") << QStringList{} << QByteArray("muziek=uit, aan\n") << "1" << 1;
    QTest::newRow("other setting only") << QStringList{} << QByteArray("volume=3\n") << "1" << 1;
    QTest::newRow("folder in its place") << QStringList{} << QByteArray("(folder)") << "1" << 1;
    QTest::newRow("link to nothing") << QStringList{} << QByteArray("(link)") << "1" << 1;
    QTest::newRow("a megabyte") << QStringList{} << QByteArray("(large)") << "1" << 1;
    QTest::newRow("command line value wrong") << QStringList{"--muziek=luid"} << none << "1" << 1;
    QTest::newRow("command line value missing") << QStringList{"--muziek"} << none << "1" << 1;
    // A wrong value on the command line is logged and then passed over, so the file still decides:
    // "--muziek=0" gives one line, and "muziek=uit" makes the flag "2".
    QTest::newRow("command line wrong, file uit") << QStringList{"--muziek=0"} << QByteArray("muziek=uit") << "2" << 1;
}

void tst_Muziek::schoolChoosesTheMusicAtStart()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, file);
    QFETCH(QString, flag);
    QFETCH(int, logLines);
    // The first configuration folder has no file; the second has the school's.
    QTemporaryDir empty;
    QTemporaryDir system;
    const QString path = system.filePath(MusicAtStart::SettingsFileName);
    if (file == "(folder)") {
        QVERIFY(QDir(system.path()).mkdir(MusicAtStart::SettingsFileName));
    } else if (file == "(link)") {
        // The target gone.conf is not created, so the link exists but cannot be opened.
        QVERIFY(QFile::link(system.filePath("gone.conf"), path));
    } else if (!file.isNull()) {
        QFile settings(path);
        QVERIFY(settings.open(QIODevice::WriteOnly));
        // The large file begins with a valid "muziek=uit", yet its row expects "1" and a log line:
        // a file of this size is refused as a whole, not read up to its first setting.
        settings.write(file != "(large)" ? file : QByteArray("muziek=uit\n") + QByteArray(1024 * 1024, ';'));
    }
    // Has to be set before read() is called. The folders are searched in the order given, so the
    // empty one makes the search go on to the second.
    qputenv("XDG_CONFIG_DIRS", (empty.path() + ":" + system.path()).toLocal8Bit());

    const LogLines log;
    // The first entry stands for the program's name, as in a real argument list; the options
    // follow it.
    MusicAtStart::choose(MusicAtStart::read(QStringList{"rozuvururi"} + arguments));
    // Counted before the start screen opens, so that warnings from the screen do not add to the
    // number.
    QCOMPARE(log.lines().size(), logLines);

    auto* start = showStartScreen();
    QCOMPARE(start->txtMuziek->text(), flag);
    QCOMPARE(control<Button>(start, "cmdUit")->isVisible(), flag == "1");
    QCOMPARE(control<Button>(start, "cmdAan")->isVisible(), flag == "2");
}

// A start without music: the first track is set but not played, the switch offers "AAN", and
// its press plays it. Without the first track "AAN" is still there to press.
void tst_Muziek::startWithoutMusicOffersAanAndPlaysNothingUntilThen_data()
{
    QTest::addColumn<bool>("firstTrackThere");
    QTest::newRow("first track there") << true;
    QTest::newRow("first track missing") << false;
}

void tst_Muziek::startWithoutMusicOffersAanAndPlaysNothingUntilThen()
{
    QFETCH(bool, firstTrackThere);
    if (!firstTrackThere)
        data_->remove("Geluid/radetsky.mid");
    const QString firstTrack = "MediaPlayer1.FileName " + data_->programPath("\\Geluid\\radetsky.mid");
    // The choice is taken up when the screen starts, so it must be made before showStartScreen().
    MusicAtStart::choose(MusicAtStart::Choice::Off);

    auto* start = showStartScreen();
    QVERIFY(QTest::qWaitForWindowActive(start));
    QCOMPARE(start->txtMuziek->text(), QString("2"));
    // With the track there, FileName is sent without Play, so that the later press on "AAN" needs
    // only Play.
    QCOMPARE(log_.commands(), firstTrackThere ? QStringList{firstTrack} : QStringList{});
    QCOMPARE(start->MediaPlayer1->PlayState(), 0);
    QVERIFY(!control<Button>(start, "cmdUit")->isVisible() && !control<Button>(start, "cmdUit")->isEnabled());
    QVERIFY(control<Button>(start, "cmdAan")->isVisible() && control<Button>(start, "cmdAan")->isEnabled());

    log_.clear();
    pressAlt(start, 'a');
    QTRY_COMPARE(start->txtMuziek->text(), QString("1"));
    QVERIFY(control<Button>(start, "cmdUit")->isVisible() && !control<Button>(start, "cmdAan")->isVisible());
    // Play is sent even when there is no track, so the button behaves alike in both rows. Only
    // with a file is the player then expected to reach state 2.
    QCOMPARE(log_.commands(), QStringList{"MediaPlayer1.Play"});
    if (firstTrackThere)
        QTRY_COMPARE(start->MediaPlayer1->PlayState(), 2);
}

// The class with Q_OBJECT is defined in this .cpp, so its generated moc code has to be included
// below, after the definition.
QTEST_MAIN(tst_Muziek)
#include "tst_muziek.moc"
