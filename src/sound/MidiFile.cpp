#include "sound/MidiFile.h"

#include "sound/Limits.h"

#include <algorithm>
#include <cmath>

namespace sound {
namespace {

struct MalformedMidi {
    QString why;
};

// Big-endian numbers and variable-length quantities, never past the end of the bytes.
class ByteReader {
public:
    ByteReader(const char* data, qsizetype size) : data_(reinterpret_cast<const std::uint8_t*>(data)), size_(size) {}

    bool atEnd() const { return pos_ >= size_; }
    qsizetype remaining() const { return size_ - pos_; }

    std::uint8_t peek() const
    {
        need(1);
        return data_[pos_];
    }
    std::uint8_t u8()
    {
        need(1);
        return data_[pos_++];
    }
    std::uint32_t u16()
    {
        const std::uint32_t high = u8();
        return high << 8 | u8();
    }
    std::uint32_t u32()
    {
        const std::uint32_t high = u16();
        return high << 16 | u16();
    }
    std::uint32_t vlq()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t byte = u8();
            value = value << 7 | (byte & 0x7F);
            if (!(byte & 0x80))
                return value;
        }
        throw MalformedMidi{QStringLiteral("a length or time longer than four bytes")};
    }
    QByteArray bytes(qsizetype count)
    {
        need(count);
        QByteArray copy(reinterpret_cast<const char*>(data_ + pos_), count);
        pos_ += count;
        return copy;
    }
    void skip(qsizetype count)
    {
        need(count);
        pos_ += count;
    }
    ByteReader sub(qsizetype count)
    {
        need(count);
        ByteReader part(reinterpret_cast<const char*>(data_ + pos_), count);
        pos_ += count;
        return part;
    }

private:
    void need(qsizetype count) const
    {
        if (count > size_ - pos_)
            throw MalformedMidi{QStringLiteral("truncated")};
    }

    const std::uint8_t* data_;
    qsizetype size_;
    qsizetype pos_ = 0;
};

constexpr std::uint32_t chunkId(const char (&name)[5])
{
    return std::uint32_t(name[0]) << 24 | std::uint32_t(name[1]) << 16 | std::uint32_t(name[2]) << 8 | std::uint32_t(name[3]);
}

struct TimedEvent {
    std::uint64_t tick;
    MidiEvent event;
};

struct TempoChange {
    std::uint64_t tick;
    std::uint32_t microsPerQuarter;
};

int dataBytesOf(std::uint8_t status)
{
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

std::uint8_t dataByte(ByteReader& track)
{
    const std::uint8_t byte = track.u8();
    if (byte & 0x80)
        throw MalformedMidi{QStringLiteral("a status byte where data was expected")};
    return byte;
}

// A track's name is shown at most this long; a name event can be as long as the file.
constexpr qsizetype kMaxTrackNameBytes = 256;

// Reads one MTrk chunk, the `index`th; returns the tick of its end.
std::uint64_t readTrack(ByteReader track, std::uint16_t index, std::vector<TimedEvent>& events,
                        std::vector<TempoChange>& tempi, QByteArray& name)
{
    bool named = false;
    std::uint64_t tick = 0;
    std::uint8_t runningStatus = 0;
    while (!track.atEnd()) {
        tick += track.vlq();
        std::uint8_t status = track.peek();
        if (status & 0x80)
            track.skip(1);
        else if (runningStatus)
            status = runningStatus;
        else
            throw MalformedMidi{QStringLiteral("data without a status byte")};

        if (status < 0xF0) {
            runningStatus = status;
            MidiEvent event{0, status, dataByte(track), 0, index};
            if (dataBytesOf(status) == 2)
                event.data2 = dataByte(track);
            if (events.size() == kMaxMidiEvents)
                throw MalformedMidi{QStringLiteral("more than %1 notes and controls").arg(kMaxMidiEvents)};
            events.push_back({tick, event});
        } else if (status == 0xF0 || status == 0xF7) {
            runningStatus = 0;
            track.skip(track.vlq());
        } else if (status == 0xFF) {
            runningStatus = 0;
            const std::uint8_t type = track.u8();
            ByteReader data = track.sub(track.vlq());
            if (type == 0x2F)
                return tick;
            if (type == 0x03 && !named) {
                named = true;
                name = data.bytes(std::min(data.remaining(), kMaxTrackNameBytes));
            }
            if (type == 0x51 && data.remaining() == 3) {
                const std::uint32_t micros = std::uint32_t{data.u8()} << 16 | data.u16();
                if (micros > 0)
                    tempi.push_back({tick, micros});
            }
        } else {
            throw MalformedMidi{QStringLiteral("a system message that does not belong in a file")};
        }
    }
    return tick;
}

// Turns ticks into seconds, following the tempo changes; asked for ever later ticks.
class TickClock {
public:
    TickClock(std::uint32_t division, std::vector<TempoChange> tempi) : tempi_(std::move(tempi))
    {
        if (division & 0x8000) {
            // SMPTE time: frames per second (29 stands for 29.97) times ticks per frame.
            const int framesPerSecond = -static_cast<std::int8_t>(division >> 8);
            const double fps = framesPerSecond == 29 ? 30000.0 / 1001.0 : framesPerSecond;
            secondsPerTick_ = 1.0 / (fps * (division & 0xFF));
            tempi_.clear();
        } else {
            ticksPerQuarter_ = division;
            secondsPerTick_ = 0.5 / ticksPerQuarter_; // 120 beats per minute until told otherwise
        }
    }

    double secondsAt(std::uint64_t tick)
    {
        while (next_ < tempi_.size() && tempi_[next_].tick <= tick) {
            advanceTo(tempi_[next_].tick);
            secondsPerTick_ = tempi_[next_].microsPerQuarter / 1e6 / ticksPerQuarter_;
            ++next_;
        }
        advanceTo(tick);
        return seconds_;
    }

private:
    void advanceTo(std::uint64_t tick)
    {
        seconds_ += static_cast<double>(tick - tick_) * secondsPerTick_;
        tick_ = tick;
    }

    std::vector<TempoChange> tempi_;
    std::size_t next_ = 0;
    double ticksPerQuarter_ = 1;
    double secondsPerTick_ = 0;
    std::uint64_t tick_ = 0;
    double seconds_ = 0;
};

MidiSequence readFile(const QByteArray& bytes, int sampleRate)
{
    ByteReader file(bytes.constData(), bytes.size());
    if (file.remaining() < 4 || file.u32() != chunkId("MThd"))
        throw MalformedMidi{QStringLiteral("not a MIDI file")};
    ByteReader header = file.sub(file.u32());
    const std::uint32_t format = header.u16();
    const std::uint32_t trackCount = header.u16();
    const std::uint32_t division = header.u16();
    if (format > 2)
        throw MalformedMidi{QStringLiteral("unknown MIDI file format %1").arg(format)};
    if (trackCount == 0)
        throw MalformedMidi{QStringLiteral("no tracks")};
    if ((division & 0x7FFF) == 0 || (division & 0x8000 && (division & 0xFF) == 0))
        throw MalformedMidi{QStringLiteral("no time division")};

    // Format 2 files are played with their tracks together, as format 1.
    std::vector<TimedEvent> events;
    std::vector<TempoChange> tempi;
    std::vector<QByteArray> names;
    std::uint64_t endTick = 0;
    for (std::uint32_t found = 0; found < trackCount;) {
        const bool isTrack = file.u32() == chunkId("MTrk");
        ByteReader chunk = file.sub(file.u32());
        if (!isTrack)
            continue; // chunks of other kinds are skipped, as the format asks
        QByteArray& name = names.emplace_back();
        endTick = std::max(endTick, readTrack(chunk, static_cast<std::uint16_t>(found), events, tempi, name));
        ++found;
    }

    std::stable_sort(events.begin(), events.end(), [](const TimedEvent& a, const TimedEvent& b) { return a.tick < b.tick; });
    std::stable_sort(tempi.begin(), tempi.end(), [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });

    // The length first: it bounds every event's time, so that none overflows a frame count.
    const double seconds = TickClock(division, tempi).secondsAt(endTick);
    if (seconds > kMaxTrackSeconds)
        throw MalformedMidi{QStringLiteral("it lasts longer than the %1 minutes a piece may last").arg(kMaxTrackSeconds / 60)};

    TickClock clock(division, std::move(tempi));
    const auto frameAt = [&](std::uint64_t tick) {
        return static_cast<std::uint64_t>(std::llround(clock.secondsAt(tick) * sampleRate));
    };
    MidiSequence sequence;
    sequence.events.reserve(events.size());
    for (const TimedEvent& timed : events) {
        MidiEvent event = timed.event;
        event.frame = frameAt(timed.tick);
        sequence.events.push_back(event);
    }
    sequence.passFrames = frameAt(endTick);
    sequence.trackNames = std::move(names);
    // A pass that takes no time would be repeated without end, and sounds anyway not at all.
    if (sequence.passFrames == 0)
        throw MalformedMidi{QStringLiteral("the piece lasts no time")};
    return sequence;
}

} // namespace

std::optional<MidiSequence> parseMidiFile(const QByteArray& bytes, int sampleRate, QString& error)
{
    try {
        return readFile(bytes, sampleRate);
    } catch (const MalformedMidi& malformed) {
        error = malformed.why;
        return std::nullopt;
    }
}

} // namespace sound
