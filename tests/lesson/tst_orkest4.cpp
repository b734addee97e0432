#include "SoundFixtures.h"
#include "TestSupport.h"

#include "app/Hub.h"
#include "app/frmStart.h"
#include "lesson/frmOrkest4.h"
#include "lesson/frmOrkest4a.h"
#include "lesson/PictureMark.h"
#include "sound/AudioEngine.h"
#include "sound/Loader.h"
#include "sound/SoundFont.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTest>

namespace {

// A conductor's piece of two parts in turn: the oboe for 0.8 s, a rest of 0.4 s, the bassoon
// for 0.8 s, and 0.2 s more. Each is long enough for a loaded machine to see it.
QByteArray oboeThenBassoon()
{
    using fixtures::MidiTrack;
    // 480 ticks a quarter at 120 beats a minute: 96 ticks are 100 ms.
    return fixtures::midiFile(1, 480, {MidiTrack().name(0, "Ouverture").chunk(),
                                       MidiTrack().name(0, "Hobo").program(0, 1, 68).noteOn(0, 1, 69, 100).noteOff(768, 1, 69).chunk(),
                                       MidiTrack().name(0, "Fagot").program(0, 2, 70).noteOn(1152, 2, 45, 100).noteOff(768, 2, 45).chunk(192)});
}

} // namespace

// The interactive orchestra: real clicks on the eighteen pictures name the instrument and play
// its sample; where pictures and labels overlap the front one takes the click.
class tst_Orkest4 : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void clickOnAPictureNamesItAndPlaysItsSample_data();
    void clickOnAPictureNamesItAndPlaysItsSample();
    void frontMostControlTakesTheClick_data();
    void frontMostControlTakesTheClick();
    void newClickCutsOffTheSampleThatPlays();
    void sluitenSilencesTheSampleBeforeTheMusicComesBack();
    void theConductorsInstrumentsAreReadWhileTheScreenIsOpen();
    void eachPictureIsMarkedWhileItsPartSounds();
    void stoppingThePieceTakesEveryMarkAtOnce_data();
    void stoppingThePieceTakesEveryMarkAtOnce();
    void aPieceThatCannotBePlayedOrNamesNoPictureMarksNothing_data();
    void aPieceThatCannotBePlayedOrNamesNoPictureMarksNothing();

private:
    // A point of the design area, where the controls lie, in the screen's coordinates.
    QPoint onScreen(QPoint inDesignArea) const;
    void clickAtCentreOf(QWidget* control);
    // What the screen shows where the picture's mark lies.
    QImage shownAround(const char* picture) const;
    bool marked(const char* picture) const;

    PlayerLog log_;
    std::unique_ptr<DataFolder> data_;
    frmStart* start_ = nullptr;
    frmOrkest4* orkest_ = nullptr;
};

void tst_Orkest4::init()
{
    log_ = {};
    recordPlayersInto(log_);
    data_ = std::make_unique<DataFolder>();
    start_ = showStartScreen();
    QVERIFY(QTest::qWaitForWindowActive(start_));
    orkest_ = new frmOrkest4;
    openScreen(orkest_);
    start_->hideScreen();
    // Large enough that the narrowest overlaps (15 twips) are more than a pixel wide.
    orkest_->showNormal();
    orkest_->resize(1900, 1300);
    QTRY_VERIFY(orkest_->scale() > 2.3);
    QVERIFY(QTest::qWaitForWindowExposed(orkest_));
    log_.clear();
}

void tst_Orkest4::cleanup()
{
    closeAllScreens();
    data_.reset();
}

QPoint tst_Orkest4::onScreen(QPoint inDesignArea) const
{
    const QWidget* area = control<QWidget>(orkest_, "designArea");
    return area->mapTo(orkest_, inDesignArea);
}

void tst_Orkest4::clickAtCentreOf(QWidget* control)
{
    clickAt(orkest_, onScreen(control->geometry().center()));
}

QImage tst_Orkest4::shownAround(const char* picture) const
{
    const auto* mark = control<PictureMark>(orkest_, qPrintable(QLatin1String(picture) + QLatin1String("_mark")));
    return control<QWidget>(orkest_, "designArea")->grab(mark->geometry()).toImage();
}

bool tst_Orkest4::marked(const char* picture) const
{
    return control<Picture>(orkest_, picture)->accessibleDescription() == QLatin1String("speelt nu");
}

void tst_Orkest4::clickOnAPictureNamesItAndPlaysItsSample_data()
{
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("plays");
    QTest::newRow("piccolo") << "picpiccolo" << "1" << "de piccolo" << "\\Geluid\\Piccolo2.mp3" << 1;
    QTest::newRow("viola") << "picaltviool" << "2" << "de altviool" << "\\Geluid\\Altviool2.mp3" << 1;
    QTest::newRow("cello") << "piccello" << "3" << "de cello" << "\\Geluid\\Cello2.mp3" << 1;
    QTest::newRow("trumpet") << "pictrompet" << "4" << "de trompet" << "\\Geluid\\Trompet2.mp3" << 1;
    QTest::newRow("tuba") << "picTuba" << "5" << "de tuba" << "\\Geluid\\Tuba2.mp3" << 1;
    QTest::newRow("bassoon") << "picfagot" << "6" << "de fagot" << "\\Geluid\\Fagot2.mp3" << 1;
    QTest::newRow("oboe") << "pichobo" << "7" << "de hobo" << "\\Geluid\\Hobo2.mp3" << 1;
    QTest::newRow("clarinet") << "picklarinet" << "8" << "de klarinet" << "\\Geluid\\Klarinet2.mp3" << 1;
    QTest::newRow("horn") << "pichoorn" << "9" << "de hoorn" << "\\Geluid\\Hoorn2.mp3" << 1;
    QTest::newRow("double bass") << "piccontra" << "10" << "de contrabas" << "\\Geluid\\Contrabas2.mp3" << 1;
    QTest::newRow("first violin") << "pic1viool" << "11" << "de 1e viool" << "\\Geluid\\Viool2.mp3" << 1;
    QTest::newRow("trombone") << "pictrombone" << "12" << "de trombone" << "\\Geluid\\Trombone2.mp3" << 1;
    QTest::newRow("saxophone") << "picSaxofoon" << "13" << "de saxofoon" << "\\Geluid\\Saxofoon2.mp3" << 1;
    QTest::newRow("flute") << "picfluit" << "14" << "de fluit (dwarsfluit)" << "\\Geluid\\Dwarsfluit2.mp3" << 1;
    QTest::newRow("harp, twice") << "picharp" << "15" << "de harp" << "\\Geluid\\Harp.wav" << 2;
    QTest::newRow("timpani") << "picslag" << "16" << "de pauk" << "\\Geluid\\Pauk2.mp3" << 1;
    QTest::newRow("second violin") << "pic2viool" << "17" << "2e viool" << "\\Geluid\\2Viool.mp3" << 1;
    QTest::newRow("conductor") << "picdirigent" << "18" << "het gehele orkest" << "\\Geluid\\OuvFigaro.mid" << 1;
}

void tst_Orkest4::clickOnAPictureNamesItAndPlaysItsSample()
{
    QFETCH(QString, picture);
    QFETCH(QString, code);
    QFETCH(QString, caption);
    QFETCH(QString, sample);
    QFETCH(int, plays);
    auto* target = control<Picture>(orkest_, qPrintable(picture));
    QVERIFY(target);
    QVERIFY(target->isVisible());
    // The picture at its centre is the control the pointer finds there: nothing lies in front.
    QCOMPARE(orkest_->childAt(onScreen(target->geometry().center())), static_cast<QWidget*>(target));
    QCOMPARE(orkest_->txtGeluid->text(), QString());
    QCOMPARE(orkest_->lblInstrument->text(), QString("enkele instrumenten"));

    clickAtCentreOf(target);

    QCOMPARE(orkest_->txtGeluid->text(), code);
    QVERIFY(!orkest_->txtGeluid->isVisible());
    QCOMPARE(orkest_->lblInstrument->text(), caption);
    QStringList expected{"MediaPlayer2.Stop", "MediaPlayer2.PlayCount 1", "MediaPlayer2.FileName " + data_->programPath(sample)};
    if (plays != 1)
        expected << "MediaPlayer2.PlayCount " + QString::number(plays);
    expected << "MediaPlayer2.Play";
    QCOMPARE(log_.calls, expected);
    QCOMPARE(visibleScreens(), QStringList{"frmOrkest4"});
}

void tst_Orkest4::frontMostControlTakesTheClick_data()
{
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("back");
    QTest::addColumn<QString>("code");  // empty: the front control is a label, nothing plays
    QTest::newRow("saxophone over horn") << "picSaxofoon" << "pichoorn" << "13";
    QTest::newRow("saxophone over piccolo") << "picSaxofoon" << "picpiccolo" << "13";
    QTest::newRow("conductor over viola") << "picdirigent" << "picaltviool" << "18";
    QTest::newRow("trombone over oboe") << "pictrombone" << "pichobo" << "12";
    QTest::newRow("trombone over bassoon") << "pictrombone" << "picfagot" << "12";
    QTest::newRow("trombone over lblInstrument's corner") << "pictrombone" << "lblInstrument" << "12";
    QTest::newRow("tuba over double bass") << "picTuba" << "piccontra" << "5";
    QTest::newRow("second violins over first violins") << "pic2viool" << "pic1viool" << "17";
    QTest::newRow("harp over the plan") << "picharp" << "Image9" << "15";
    QTest::newRow("Label3 over the plan") << "Label3" << "Image9" << "";
    QTest::newRow("lblInstrument over the plan") << "lblInstrument" << "Image9" << "";
    QTest::newRow("lblOrkest over the plan's lower edge") << "lblOrkest" << "Image9" << "";
}

void tst_Orkest4::frontMostControlTakesTheClick()
{
    QFETCH(QString, front);
    QFETCH(QString, back);
    QFETCH(QString, code);
    QWidget* frontControl = control<QWidget>(orkest_, qPrintable(front));
    QWidget* backControl = control<QWidget>(orkest_, qPrintable(back));
    QVERIFY(frontControl && backControl);
    const QRect overlap = frontControl->geometry() & backControl->geometry();
    QVERIFY2(!overlap.isEmpty(), "the two controls overlap");
    const QPoint where = onScreen(overlap.center());
    QCOMPARE(orkest_->childAt(where), frontControl);

    clickAt(orkest_, where);

    QCOMPARE(orkest_->txtGeluid->text(), code);
    if (code.isEmpty()) {
        QVERIFY(log_.calls.isEmpty());
        QCOMPARE(orkest_->lblInstrument->text(), QString("enkele instrumenten"));
    } else {
        QCOMPARE(log_.commands().size(), code == "15" ? 5 : 4);
        QCOMPARE(log_.commands().last(), QString("MediaPlayer2.Play"));
    }
}

void tst_Orkest4::newClickCutsOffTheSampleThatPlays()
{
    // The real harp sample: it sounds until the next click stops it.
    QVERIFY(QFile::copy(QStringLiteral(ROZ_SOURCE_DIR "/data/Geluid/Harp.wav"), QDir(data_->path()).filePath("Geluid/Harp.wav")));
    auto* harp = control<Picture>(orkest_, "picharp");
    clickAtCentreOf(harp);
    QCOMPARE(start_->MediaPlayer2->PlayState(), 2);

    log_.clear();
    clickAtCentreOf(harp);
    QCOMPARE(log_.commands(), (QStringList{"MediaPlayer2.Stop", "MediaPlayer2.PlayCount 1",
                                           "MediaPlayer2.FileName " + data_->programPath("\\Geluid\\Harp.wav"),
                                           "MediaPlayer2.PlayCount 2", "MediaPlayer2.Play"}));
    QCOMPARE(start_->MediaPlayer2->PlayState(), 2);

    // A sample that is not there leaves the player silent, and the caption changes all the same.
    log_.clear();
    clickAtCentreOf(control<Picture>(orkest_, "pichobo"));
    QCOMPARE(orkest_->lblInstrument->text(), QString("de hobo"));
    QCOMPARE(log_.commands().first(), QString("MediaPlayer2.Stop"));
    QCOMPARE(start_->MediaPlayer2->PlayState(), 0);
}

void tst_Orkest4::sluitenSilencesTheSampleBeforeTheMusicComesBack()
{
    QVERIFY(QFile::copy(QStringLiteral(ROZ_SOURCE_DIR "/data/Geluid/OuvFigaro.mid"), QDir(data_->path()).filePath("Geluid/OuvFigaro.mid")));
    clickAtCentreOf(control<Picture>(orkest_, "picdirigent"));
    QCOMPARE(orkest_->lblInstrument->text(), QString("het gehele orkest"));
    QCOMPARE(start_->MediaPlayer2->PlayState(), 2);

    log_.clear();
    QStringList soundingWhenMusicStarted;
    log_.onPlay = [&] {
        if (start_->MediaPlayer2->PlayState() != 0)
            soundingWhenMusicStarted << "MediaPlayer2";
    };
    click(orkest_->cmdEinde);
    QCOMPARE(start_->MediaPlayer2->PlayState(), 0);
    QVERIFY(soundingWhenMusicStarted.isEmpty());
    QCOMPARE(log_.commands().mid(0, 2), (QStringList{"MediaPlayer2.Stop", "MediaPlayer2.PlayCount 2"}));
    QCOMPARE(visibleScreens(), QStringList{"frmStart"});
    QCOMPARE(start_->eenForm.data(), static_cast<Screen*>(start_));
}

// The overture's instruments are read when the screen opens, after the background music
// stopped and let go of its own; a click on the conductor then reads none; leaving for the
// next background track lets go of them.
void tst_Orkest4::theConductorsInstrumentsAreReadWhileTheScreenIsOpen()
{
    QVERIFY(QFile::copy(QStringLiteral(ROZ_SOURCE_DIR "/data/Geluid/OuvFigaro.mid"), QDir(data_->path()).filePath("Geluid/OuvFigaro.mid")));
    const auto pinnedNow = [] {
        sound::AudioEngine::instance().loader().waitUntilIdle();
        QString error;
        return sound::SoundFont::shared(error)->pinnedInstruments();
    };
    orkest_->closeScreen();
    auto* before = new frmOrkest4a;
    openScreen(before);
    QVERIFY(QTest::qWaitForWindowExposed(before));
    QCOMPARE(start_->MediaPlayer1->PlayState(), 2);
    QCOMPARE(pinnedNow(), 1); // the background music's piano

    click(before->cmdEinde);
    orkest_ = Screen::find<frmOrkest4>();
    QVERIFY(orkest_);
    QCOMPARE(start_->MediaPlayer1->PlayState(), 0);
    // Ten instruments play the overture, none of them the piano.
    QTRY_COMPARE(pinnedNow(), 10);

    clickAtCentreOf(control<Picture>(orkest_, "picdirigent"));
    QCOMPARE(start_->MediaPlayer2->PlayState(), 2);
    QCOMPARE(pinnedNow(), 10);

    click(orkest_->cmdEinde);
    QCOMPARE(pinnedNow(), 1);
}

// While the conductor's piece plays, each picture is marked while its part sounds, and unmarked
// when it rests: on the pictures themselves, their description and what the screen shows.
void tst_Orkest4::eachPictureIsMarkedWhileItsPartSounds()
{
    data_->addFile(QStringLiteral("Geluid/OuvFigaro.mid"), oboeThenBassoon());
    const QImage oboe = shownAround("pichobo");
    const QImage bassoon = shownAround("picfagot");
    const MarkChanges changes(orkest_);

    clickAtCentreOf(control<Picture>(orkest_, "picdirigent"));
    QCOMPARE(orkest_->lblInstrument->text(), QString("het gehele orkest"));
    QTRY_VERIFY(marked("pichobo"));
    QVERIFY(!marked("picfagot"));
    QVERIFY(shownAround("pichobo") != oboe);
    QCOMPARE(shownAround("picfagot"), bassoon);

    QTRY_VERIFY(marked("picfagot"));
    QVERIFY(!marked("pichobo"));
    QCOMPARE(shownAround("pichobo"), oboe);
    QVERIFY(shownAround("picfagot") != bassoon);

    // One change a mark, and none for the parts that do not play.
    QTRY_COMPARE(QStringList(changes), (QStringList{"pichobo:speelt nu", "pichobo:", "picfagot:speelt nu", "picfagot:"}));
    QCOMPARE(shownAround("pichobo"), oboe);
    QCOMPARE(shownAround("picfagot"), bassoon);
    // The conductor's own description stays as it is.
    QCOMPARE(control<Picture>(orkest_, "picdirigent")->accessibleDescription(), QString("het gehele orkest"));
}

void tst_Orkest4::stoppingThePieceTakesEveryMarkAtOnce_data()
{
    QTest::addColumn<QString>("stop");
    QTest::newRow("another picture") << "pic1viool";
    QTest::newRow("the conductor again") << "picdirigent";
    QTest::newRow("Sluiten") << "cmdEinde";
}

void tst_Orkest4::stoppingThePieceTakesEveryMarkAtOnce()
{
    QFETCH(QString, stop);
    data_->addFile(QStringLiteral("Geluid/OuvFigaro.mid"), oboeThenBassoon());
    const QImage oboe = shownAround("pichobo");
    const MarkChanges changes(orkest_);
    QList<QPointer<Picture>> pictures;
    for (Picture* picture : orkest_->findChildren<Picture*>())
        pictures << picture;
    clickAtCentreOf(control<Picture>(orkest_, "picdirigent"));
    QTRY_VERIFY(marked("pichobo"));

    QWidget* target = control<QWidget>(orkest_, qPrintable(stop));
    if (stop == QLatin1String("cmdEinde"))
        click(target);
    else
        clickAtCentreOf(target);

    // At once, before anything else happens.
    for (const QPointer<Picture>& picture : std::as_const(pictures))
        QVERIFY2(picture->accessibleDescription() != QLatin1String("speelt nu"), qPrintable(picture->objectName()));
    QCOMPARE(QStringList(changes), (QStringList{"pichobo:speelt nu", "pichobo:"}));
    if (stop == QLatin1String("pic1viool"))
        QCOMPARE(shownAround("pichobo"), oboe);
}

// A conductor's piece that is missing, that is no MIDI file, or in which no picture plays
// leaves every picture as it is.
void tst_Orkest4::aPieceThatCannotBePlayedOrNamesNoPictureMarksNothing_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a MIDI file") << QByteArray("MThd\x00\x00\x00\x06 and then nothing of the kind");
    QTest::newRow("a piano piece") << tinyMidi();
}

void tst_Orkest4::aPieceThatCannotBePlayedOrNamesNoPictureMarksNothing()
{
    QFETCH(QByteArray, file);
    if (!file.isEmpty())
        data_->addFile(QStringLiteral("Geluid/OuvFigaro.mid"), file);
    const MarkChanges changes(orkest_);
    clickAtCentreOf(control<Picture>(orkest_, "picdirigent"));
    QCOMPARE(orkest_->lblInstrument->text(), QString("het gehele orkest"));
    // Until the player is silent: the piano piece has played to its end.
    QTRY_COMPARE(start_->MediaPlayer2->PlayState(), 0);
    QCOMPARE(QStringList(changes), QStringList());
}

QTEST_MAIN(tst_Orkest4)
#include "tst_orkest4.moc"
