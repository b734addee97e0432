#include "LoggedLines.h"
#include "SoundFixtures.h"
#include "TestSupport.h"

#include "app/Hub.h"
#include "app/frmStart.h"
#include "kit/Controls.h"
#include "lesson/frmOrkest4.h"
#include "sound/AudioEngine.h"

#include <QTest>

#include <functional>

namespace {

sound::Mixer& mixer()
{
    return sound::AudioEngine::instance().mixer();
}

void waitUntilPrepared()
{
    sound::AudioEngine::instance().loader().waitUntilIdle();
}

// From a capture started before the play: whether the player sounded, in a fifth of a second of
// the output's own time. A player that sounds keeps the output running.
bool soundedSinceCapture(const MediaPlayer& player)
{
    const std::uint64_t from = mixer().framesMixed();
    const bool mixed = player.PlayState() == 2
        && QTest::qWaitFor([&] { return mixer().framesMixed() > from + std::uint64_t(mixer().sampleRate()) / 5; }, 60000);
    const std::vector<float> heard = mixer().takeCapture().stereo;
    return mixed && fixtures::peak(heard.data(), heard.size()) > 0.01f;
}

QString cannotPlay(const QString& path, const char* why)
{
    return "cannot play \"" + path + "\": " + QLatin1String(why);
}

} // namespace

// A sound file that could not be played is read again at its next play, on the roads the screens
// take: the start screen's UIT and AAN, the word list's music button once the lesson began, a
// click on a picture of the orchestra screen. Put right, it sounds at once; each failure is one
// line in the log, however often it is tried. The screens tell the players what they always do.
class tst_SoundPutRight : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void theFirstTrackPutRightSoundsAtAan();
    void theSecondTrackPutRightSoundsAtTheWordListsMusicButton();
    void aSamplePutRightSoundsAtTheNextClick();

private:
    frmStart* showStart();
    void readAgainUntilPutRight(const std::function<void()>& playAgain, const char* track);

    PlayerLog log_;
    std::unique_ptr<DataFolder> data_;
    std::unique_ptr<LoggedLines> sound_;
};

void tst_SoundPutRight::init()
{
    log_ = {};
    recordPlayersInto(log_);
    data_ = std::make_unique<DataFolder>();
    sound_ = std::make_unique<LoggedLines>("rozuvururi.sound");
}

void tst_SoundPutRight::cleanup()
{
    closeAllScreens();
    sound_.reset();
    data_.reset();
}

frmStart* tst_SoundPutRight::showStart()
{
    frmStart* start = showStartScreen();
    return QTest::qWaitForWindowActive(start) ? start : nullptr;
}

// Plays the background music again through `playAgain`, twice while `track` is still broken: it
// stays silent, and the log says no more than it said when the track first failed. Then once with
// the track put right: it sounds.
void tst_SoundPutRight::readAgainUntilPutRight(const std::function<void()>& playAgain, const char* track)
{
    frmStart* start = frmStart::find();
    const QString relative = QLatin1String("Geluid/") + QLatin1String(track);
    const QStringList told{cannotPlay(data_->programPath("\\Geluid\\" + QLatin1String(track)), "a text file under a .mid name")};
    QCOMPARE(sound_->lines(), told);
    for (int i = 0; i < 2; ++i) {
        log_.clear();
        playAgain();
        QCOMPARE(log_.commands(), QStringList{"MediaPlayer1.Play"});
        waitUntilPrepared();
        QCOMPARE(start->MediaPlayer1->PlayState(), 0);
    }
    QCOMPARE(sound_->lines(), told);

    data_->addMidi(relative);
    mixer().startCapture(std::size_t(mixer().sampleRate()) * 30);
    log_.clear();
    playAgain();
    QCOMPARE(log_.commands(), QStringList{"MediaPlayer1.Play"});
    waitUntilPrepared();
    QVERIFY(soundedSinceCapture(*start->MediaPlayer1));
    QCOMPARE(sound_->lines(), told);
}

// The first track is broken when the start screen starts it; UIT then AAN plays it again.
void tst_SoundPutRight::theFirstTrackPutRightSoundsAtAan()
{
    data_->addFile("Geluid/radetsky.mid", fixtures::kNotMusic);
    frmStart* start = showStart();
    QVERIFY(start);
    waitUntilPrepared();
    QCOMPARE(start->MediaPlayer1->PlayState(), 0);
    readAgainUntilPutRight([&] {
        pressAlt(start, 'u');
        QTRY_COMPARE(start->txtMuziek->text(), QString("2"));
        log_.clear();
        pressAlt(start, 'a');
        QTRY_COMPARE(start->txtMuziek->text(), QString("1"));
    }, "radetsky.mid");
}

// The lesson sets the second track, which is broken; the word list's music button plays it again.
void tst_SoundPutRight::theSecondTrackPutRightSoundsAtTheWordListsMusicButton()
{
    data_->addFile("Geluid/ballet.mid", fixtures::kNotMusic);
    data_->addFile("Data/Lijst.txt", "orkest|een groep muzikanten\r\n");
    frmStart* start = showStart();
    QVERIFY(start);
    QTRY_COMPARE(start->MediaPlayer1->PlayState(), 2);
    pressAlt(start, 'h');
    QTRY_COMPARE(visibleScreens(), QStringList{"frmOrkest1"});
    waitUntilPrepared();
    QCOMPARE(start->MediaPlayer1->PlayState(), 0);
    pressAlt(Screen::find("frmOrkest1"), 'w');
    QTRY_COMPARE(visibleScreens(), QStringList{"frmLijst"});
    Screen* lijst = Screen::find("frmLijst");
    readAgainUntilPutRight([&] {
        const qsizetype before = log_.calls.size();
        pressAlt(lijst, 'm');
        QTRY_VERIFY(log_.calls.size() > before);
    }, "ballet.mid");
}

// Every click sets the harp's file again: a failure is told once while it lasts, and again when
// the file fails anew after it played; a folder or a pipe in its place is a calm failure too.
void tst_SoundPutRight::aSamplePutRightSoundsAtTheNextClick()
{
    frmStart* start = showStart();
    QVERIFY(start);
    auto* orkest = new frmOrkest4;
    openScreen(orkest);
    start->hideScreen();
    QVERIFY(QTest::qWaitForWindowExposed(orkest));
    auto* harp = control<Picture>(orkest, "picharp");
    QVERIFY(harp);
    const QString harpFile = data_->path() + "/Geluid/Harp.wav";
    const QString harpPath = data_->programPath("\\Geluid\\Harp.wav");
    const QString goodFile = data_->path() + "/good.wav";
    fixtures::writeWav(goodFile, fixtures::sine(mixer().sampleRate() / 2, 1, mixer().sampleRate(), 440, 0.5f), 1,
                       mixer().sampleRate());
    const QByteArray good = fixtures::bytesOf(goodFile);
    const QStringList road{"MediaPlayer2.Stop", "MediaPlayer2.PlayCount 1", "MediaPlayer2.FileName " + harpPath,
                           "MediaPlayer2.PlayCount 2", "MediaPlayer2.Play"};

    struct Click {
        fixtures::Entry entry;
        QByteArray bytes;
        const char* told; // or nothing
    };
    using fixtures::Entry;
    const QList<Click> clicks{
        {Entry::File, fixtures::kNotMusic, "a text file under a .wav name"},
        {Entry::File, fixtures::kNotMusic, nullptr},
        {Entry::File, good, nullptr},
        {Entry::Folder, {}, "it is a folder, not a file"},
        {Entry::Pipe, {}, "it is not a plain file (a device or a pipe)"},
        {Entry::Pipe, {}, nullptr},
        {Entry::File, good, nullptr},
        {Entry::File, fixtures::kNotMusic, "a text file under a .wav name"},
    };
    QStringList told;
    for (qsizetype i = 0; i < clicks.size(); ++i) {
        const Click& next = clicks[i];
        const QByteArray where = "click " + QByteArray::number(i + 1);
        fixtures::putEntry(harpFile, next.entry, next.bytes);
        log_.clear();
        mixer().startCapture(std::size_t(mixer().sampleRate()) * 30);
        click(harp);
        QCOMPARE(log_.commands(), road);
        waitUntilPrepared();
        const bool sounds = next.entry == Entry::File && next.bytes == good;
        QVERIFY2(soundedSinceCapture(samplePlayer()) == sounds, where);
        if (next.told)
            told << cannotPlay(harpPath, next.told);
        QVERIFY2(sound_->lines() == told, where + ": " + sound_->lines().join(" | ").toUtf8());
    }
}

QTEST_MAIN(tst_SoundPutRight)
#include "tst_soundputright.moc"
