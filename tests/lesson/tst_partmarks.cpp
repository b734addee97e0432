#include "SoundFixtures.h"
#include "TestSupport.h"

#include "kit/Controls.h"
#include "lesson/PartMarks.h"
#include "lesson/PartPictures.h"
#include "sound/MediaPlayer.h"

#include <QTest>

using fixtures::MidiTrack;
using sound::MidiPart;

namespace {

// "name/channel/program", the name left out for a track without one.
MidiPart partFrom(const QString& spec)
{
    const QStringList fields = spec.split(u'/');
    MidiPart part;
    part.trackName = fields[0].toUtf8();
    part.channel = fields[1].toInt();
    part.program = fields[2].toInt();
    part.sounding = {{0, 100}};
    return part;
}

QStringList picturesFor(const QStringList& specs)
{
    std::vector<MidiPart> parts;
    for (const QString& spec : specs)
        parts.push_back(partFrom(spec));
    QStringList pictures;
    for (const char* picture : picturesOfParts(parts))
        pictures << (picture ? QString::fromLatin1(picture) : QStringLiteral("-"));
    return pictures;
}

} // namespace

// Which picture plays which part of a piece, and the marks following a piece as it plays.
class TestPartMarks : public QObject {
    Q_OBJECT

private slots:
    void aPartIsPlayedByThePictureItsNameOrItsInstrumentTells_data()
    {
        QTest::addColumn<QStringList>("parts");
        QTest::addColumn<QStringList>("pictures");

        const auto row = [](const char* name, QStringList parts, QStringList pictures) {
            QTest::newRow(name) << parts << pictures;
        };
        // By the track's name, in any letter case, whatever the instrument.
        row("Viool1", {"Viool1/0/0"}, {"pic1viool"});
        row("VIOOL 2", {"VIOOL 2/0/0"}, {"pic2viool"});
        row("2e viool", {"2e viool/3/0"}, {"pic2viool"});
        row("de hobo", {"de hobo/0/0"}, {"pichobo"});
        row("Altviool", {"Altviool/0/0"}, {"picaltviool"});
        row("Dwarsfluit", {"Dwarsfluit/0/0"}, {"picfluit"});
        row("Hoorns", {"Hoorns/0/0"}, {"pichoorn"});
        row("Contrabas", {"Contrabas/0/0"}, {"piccontra"});
        row("Pauk on the percussion channel", {"Pauk/9/0"}, {"picslag"});
        // A name that names none of them: the instrument tells.
        row("a title", {"Ouverture/0/73"}, {"picfluit"});
        row("another language", {"Violoncello/0/42"}, {"piccello"});
        row("no name, no instrument of the screen", {"/0/0"}, {"-"});
        // By General MIDI program.
        const std::pair<int, const char*> programs[] = {
            {40, "pic1viool"}, {41, "picaltviool"}, {42, "piccello"}, {43, "piccontra"}, {46, "picharp"},
            {47, "picslag"}, {56, "pictrompet"}, {57, "pictrombone"}, {58, "picTuba"}, {60, "pichoorn"},
            {64, "picSaxofoon"}, {67, "picSaxofoon"}, {68, "pichobo"}, {70, "picfagot"}, {71, "picklarinet"},
            {72, "picpiccolo"}, {73, "picfluit"}, {48, "-"}, {69, "-"}, {74, "-"}};
        for (const auto& [program, picture] : programs)
            QTest::newRow(qPrintable(QStringLiteral("program %1").arg(program)))
                << QStringList{QStringLiteral("/2/%1").arg(program)} << QStringList{QLatin1String(picture)};
        // The percussion channel's programs are drum kits.
        row("a kit on the percussion channel", {"/9/47"}, {"-"});
        // Violin parts that do not say which violins they are.
        row("two violin parts", {"/0/40", "/1/40"}, {"pic1viool", "pic2viool"});
        row("three violin parts", {"/0/40", "/1/40", "/2/40"}, {"pic1viool", "pic2viool", "pic1viool"});
        row("Viool and Viool", {"Viool/0/0", "Viool/1/0"}, {"pic1viool", "pic2viool"});
        row("the first violins named", {"/0/40", "Viool1/1/40"}, {"pic2viool", "pic1viool"});
        row("the second violins named", {"Viool2/0/40", "/1/40"}, {"pic2viool", "pic1viool"});
        row("both named", {"Viool2/0/40", "/1/40", "Viool1/2/40"}, {"pic2viool", "pic1viool", "pic1viool"});
    }
    void aPartIsPlayedByThePictureItsNameOrItsInstrumentTells()
    {
        QFETCH(QStringList, parts);
        QFETCH(QStringList, pictures);
        QCOMPARE(picturesFor(parts), pictures);
    }

    // A picture is marked while any of its parts sounds; a rest shorter than a glance leaves it on.
    void aPictureIsMarkedWhileOneOfItsPartsSounds()
    {
        constexpr int rate = 1000; // frames are milliseconds
        sound::MidiParts parts;
        parts.passFrames = 2000;
        const auto part = [&](const char* name, int channel, std::vector<MidiPart::Span> sounding) {
            MidiPart p;
            p.trackName = name;
            p.channel = channel;
            p.sounding = std::move(sounding);
            parts.parts.push_back(p);
        };
        part("Piano", 0, {{0, 2000}});
        part("Cello", 1, {{500, 600}, {620, 700}, {800, 900}});
        part("Fagot", 2, {{100, 300}});
        part("Fagotten", 3, {{200, 400}, {1000, 1100}});
        const std::vector<PictureTimeline> timeline = markTimeline(parts, rate);
        QCOMPARE(timeline.size(), std::size_t(2));
        QCOMPARE(QLatin1String(timeline[0].picture), QLatin1String("picfagot"));
        QCOMPARE(timeline[0].marked, (std::vector<MidiPart::Span>{{100, 400}, {1000, 1100}}));
        QCOMPARE(QLatin1String(timeline[1].picture), QLatin1String("piccello"));
        QCOMPARE(timeline[1].marked, (std::vector<MidiPart::Span>{{500, 700}, {800, 900}}));
    }

    // A piece played twice in a row marks its parts in both passes, and nothing after them.
    void aPieceThatLoopsMarksItsPartsInEveryPass()
    {
        DataFolder data;
        // 480 ticks a quarter at 120 beats a minute: 96 ticks are 100 ms. The oboe, a rest, the
        // bassoon, each long enough for a loaded machine to see every change.
        data.addFile(QStringLiteral("Geluid/twee.mid"),
                     fixtures::midiFile(1, 480, {MidiTrack().name(0, "Hobo").program(0, 1, 68).noteOn(0, 1, 69, 100).noteOff(384, 1, 69).chunk(),
                                                 MidiTrack().name(0, "Fagot").program(0, 2, 70).noteOn(576, 2, 45, 100).noteOff(384, 2, 45).chunk(96)}));
        QWidget screen;
        auto* hobo = new Picture(&screen);
        hobo->setObjectName(QStringLiteral("pichobo"));
        auto* fagot = new Picture(&screen);
        fagot->setObjectName(QStringLiteral("picfagot"));
        hobo->setGeometry(20, 20, 10, 100);
        fagot->setGeometry(80, 20, 10, 100);
        screen.resize(200, 200);
        PartMarks marks({hobo, fagot});
        screen.show();

        const MarkChanges changes(&screen);
        MediaPlayer player;
        player.setPlayCount(2);
        player.setFileName(data.path() + QStringLiteral("/Geluid/twee.mid"));
        player.Play();
        marks.follow(player);
        const QStringList onePass{"pichobo:speelt nu", "pichobo:", "picfagot:speelt nu", "picfagot:"};
        QTRY_COMPARE_WITH_TIMEOUT(QStringList(changes), onePass + onePass, 10000);
        // Until the last release tail has rung out, when the player sounds no more.
        const sound::HeardPosition heard(player);
        QTRY_VERIFY(heard.now().state == sound::HeardPosition::State::Silent);
        QCOMPARE(QStringList(changes), onePass + onePass);
    }
};

QTEST_MAIN(TestPartMarks)
#include "tst_partmarks.moc"
