// The shipped sound files in data/Geluid: every name the program asks for, read by the
// program's own decoders, sounding, of the right length, and (for MIDI) using the General
// MIDI programs of the instruments that play them.

#include "sound/whole/WholeFile.h"

#include <QFile>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace {

constexpr int kRate = 44100;
const QString kDir = QStringLiteral(ROZ_SOURCE_DIR "/data/Geluid/");

// What a Standard MIDI File says about itself, read straight from its bytes.
struct MidiFacts {
    int format = -1;
    int tracks = 0;
    std::set<int> programs;    // program changes on melodic channels
    bool percussion = false;   // notes on channel 10
    double seconds = 0.0;      // up to the last event, after the tempo map
};

std::optional<MidiFacts> readMidi(const QByteArray& bytes)
{
    const auto* d = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    const std::size_t size = std::size_t(bytes.size());
    const auto be = [&](std::size_t at, int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | d[at + std::size_t(i)];
        return v;
    };
    if (size < 14 || bytes.left(4) != "MThd" || be(4, 4) != 6)
        return std::nullopt;
    MidiFacts facts;
    facts.format = int(be(8, 2));
    const int declaredTracks = int(be(10, 2));
    const std::uint32_t division = be(12, 2);
    if (division == 0 || (division & 0x8000))
        return std::nullopt;

    std::vector<std::pair<std::uint64_t, std::uint32_t>> tempos; // tick, microseconds per quarter
    std::uint64_t lastTick = 0;
    std::size_t at = 14;
    while (at + 8 <= size) {
        if (bytes.mid(qsizetype(at), 4) != "MTrk")
            return std::nullopt;
        const std::size_t end = at + 8 + be(at + 4, 4);
        if (end > size)
            return std::nullopt;
        std::size_t p = at + 8;
        std::uint64_t tick = 0;
        std::uint8_t status = 0;
        bool ended = false;
        const auto varLen = [&]() -> std::optional<std::uint32_t> {
            std::uint32_t v = 0;
            for (int i = 0; i < 4 && p < end; ++i) {
                const std::uint8_t b = d[p++];
                v = (v << 7) | (b & 0x7F);
                if (!(b & 0x80))
                    return v;
            }
            return std::nullopt;
        };
        while (p < end && !ended) {
            const auto delta = varLen();
            if (!delta || p >= end)
                return std::nullopt;
            tick += *delta;
            if (d[p] & 0x80)
                status = d[p++];
            if (status == 0xFF) {
                if (p >= end)
                    return std::nullopt;
                const std::uint8_t type = d[p++];
                const auto len = varLen();
                if (!len || p + *len > end)
                    return std::nullopt;
                if (type == 0x51 && *len == 3)
                    tempos.emplace_back(tick, be(p, 3));
                ended = type == 0x2F;
                p += *len;
            } else if (status == 0xF0 || status == 0xF7) {
                const auto len = varLen();
                if (!len || p + *len > end)
                    return std::nullopt;
                p += *len;
            } else {
                const int kind = status & 0xF0;
                const int channel = status & 0x0F;
                const std::size_t dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
                if (status < 0x80 || p + dataBytes > end)
                    return std::nullopt;
                if (kind == 0xC0 && channel != 9)
                    facts.programs.insert(d[p]);
                if (kind == 0x90 && channel == 9 && d[p + 1] > 0)
                    facts.percussion = true;
                p += dataBytes;
            }
        }
        if (!ended)
            return std::nullopt;
        lastTick = std::max(lastTick, tick);
        ++facts.tracks;
        at = end;
    }
    if (facts.tracks != declaredTracks || at != size)
        return std::nullopt;

    std::sort(tempos.begin(), tempos.end());
    std::uint64_t from = 0;
    double usPerQuarter = 500000.0;
    for (const auto& [tick, us] : tempos) {
        facts.seconds += double(std::min(tick, lastTick) - from) / division * usPerQuarter / 1e6;
        from = std::min(tick, lastTick);
        usPerQuarter = us;
    }
    facts.seconds += double(lastTick - from) / division * usPerQuarter / 1e6;
    return facts;
}

double peakOf(const std::vector<float>& stereo)
{
    float peak = 0.0f;
    for (const float s : stereo)
        peak = std::max(peak, std::fabs(s));
    return peak;
}

double rmsOf(const std::vector<float>& stereo)
{
    double sum = 0.0;
    for (const float s : stereo)
        sum += double(s) * s;
    return stereo.empty() ? 0.0 : std::sqrt(sum / double(stereo.size()));
}

} // namespace

class GeluidBestanden : public QObject {
    Q_OBJECT

private slots:
    void samples_data();
    void samples();
    void midiFiles_data();
    void midiFiles();
    void conductorsOverture();
};

void GeluidBestanden::samples_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"Piccolo2.mp3", "Altviool2.mp3", "Cello2.mp3", "Trompet2.mp3", "Tuba2.mp3", "Fagot2.mp3",
                             "Hobo2.mp3", "Klarinet2.mp3", "Hoorn2.mp3", "Contrabas2.mp3", "Viool2.mp3",
                             "Trombone2.mp3", "Saxofoon2.mp3", "Dwarsfluit2.mp3", "Harp.wav", "Pauk2.mp3", "2Viool.mp3"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Each instrument sample decodes, lasts 6 to 12 seconds, sounds clearly and does not clip,
// begins and ends quietly (no click), and is heard within 8 ms of its start (the viola's own attack takes 7): a
// click on its picture waits for no quiet of the file's own.
void GeluidBestanden::samples()
{
    QFETCH(QString, name);
    QVERIFY2(QFile::exists(kDir + name), qPrintable(name + " is missing (the name must match exactly)"));
    const auto sound = decodeWholeFile(kDir + name, kRate);
    QVERIFY2(sound, qPrintable(name + " does not decode"));
    const double seconds = double(sound->size()) / 2 / kRate;
    QVERIFY2(seconds >= 6.0 && seconds <= 12.0, qPrintable(QString::number(seconds) + " s"));
    const double peak = peakOf(*sound);
    QVERIFY2(peak > 0.1 && peak < 1.0, qPrintable("peak " + QString::number(peak)));
    QVERIFY2(rmsOf(*sound) > 0.03, qPrintable("rms " + QString::number(rmsOf(*sound))));
    const std::vector<float> first(sound->begin(), sound->begin() + 2 * 64);
    const std::vector<float> last(sound->end() - 2 * 64, sound->end());
    QVERIFY(peakOf(first) < 0.01);
    QVERIFY(peakOf(last) < 0.01);
    const float audible = 0.00316f; // -50 dBFS
    const auto heard = std::find_if(sound->begin(), sound->end(), [&](float v) { return std::abs(v) > audible; });
    const double heardMs = double(heard - sound->begin()) / 2 * 1000.0 / kRate;
    QVERIFY2(heardMs < 8.0, qPrintable("first heard after " + QString::number(heardMs) + " ms"));
}

void GeluidBestanden::midiFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("minSeconds");
    QTest::addColumn<double>("maxSeconds");
    QTest::addColumn<QList<int>>("programs");
    QTest::addColumn<bool>("percussion");
    // violin 40, viola 41, cello 42, contrabass 43, trumpet 56, horn 60, oboe 68, flute 73,
    // timpani 47, bassoon 70, clarinet 71, trombone 57, harp 46, tuba 58
    QTest::newRow("radetsky.mid") << "radetsky.mid" << 60.0 << 180.0
                                  << QList<int>{40, 41, 42, 43, 47, 56, 57, 60, 68, 70, 71, 73} << true;
    QTest::newRow("ballet.mid") << "ballet.mid" << 60.0 << 180.0
                                << QList<int>{42, 43, 46, 47, 56, 57, 58, 60, 68, 71, 73} << false;
    QTest::newRow("OuvFigaro.mid") << "OuvFigaro.mid" << 45.0 << 90.0
                                   << QList<int>{40, 41, 42, 43, 47, 56, 60, 68, 70, 73} << false;
}

// The MIDI files are well-formed Standard MIDI Files of format 1 whose length, from their own
// tick and tempo data, fits, and which set the General MIDI program of every instrument.
void GeluidBestanden::midiFiles()
{
    QFETCH(QString, name);
    QFETCH(double, minSeconds);
    QFETCH(double, maxSeconds);
    QFETCH(QList<int>, programs);
    QFETCH(bool, percussion);
    QFile file(kDir + name);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name + " is missing (the name must match exactly)"));
    const auto facts = readMidi(file.readAll());
    QVERIFY2(facts, qPrintable(name + " is not a valid Standard MIDI File"));
    QCOMPARE(facts->format, 1);
    QVERIFY(facts->tracks >= 2);
    QVERIFY2(facts->seconds >= minSeconds && facts->seconds <= maxSeconds,
             qPrintable(QString::number(facts->seconds) + " s"));
    for (const int program : programs)
        QVERIFY2(facts->programs.count(program), qPrintable("no program change to " + QString::number(program)));
    QCOMPARE(facts->percussion, percussion);
}

// The conductor's overture, rendered by the program's own MIDI player, is about a minute of
// the whole orchestra.
void GeluidBestanden::conductorsOverture()
{
    const auto sound = decodeWholeFile(kDir + "OuvFigaro.mid", kRate);
    QVERIFY(sound);
    const double seconds = double(sound->size()) / 2 / kRate;
    QVERIFY2(seconds >= 45.0 && seconds <= 90.0, qPrintable(QString::number(seconds) + " s"));
    QVERIFY(rmsOf(*sound) > 0.005);
}

QTEST_GUILESS_MAIN(GeluidBestanden)
#include "tst_geluidbestanden.moc"
