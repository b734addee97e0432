/*
 * Works out the parts of a piece and the spans of frames in which each one sounds. A part is one
 * combination of track, channel and program. PartReader goes through the events once, in time
 * order, and remembers which part holds each key of each channel, so that a release finds the part
 * its note began in. read() must run before parts(), which moves the finished parts out and leaves
 * the reader spent.
 */
#include "sound/MidiParts.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

namespace sound {
namespace {

constexpr int kChannels = 16;
constexpr int kKeys = 128;
constexpr int kNobody = -1;
constexpr std::uint8_t kAllSoundOff = 120;
constexpr std::uint8_t kAllNotesOff = 123;

struct Building {
    MidiPart part;
    int held = 0;            // its notes that sound now
    // Has a meaning only while held is above 0.
    std::uint64_t since = 0; // where the span that is open began
};

class PartReader {
public:
    explicit PartReader(std::uint64_t passFrames) : passFrames_(passFrames)
    {
        // 0 is the index of the first part, so the arrays' own zeros cannot stand for a key that
        // nobody holds.
        for (auto& keys : holders_)
            keys.fill(kNobody);
    }

    void read(const MidiSequence& sequence)
    {
        for (const MidiEvent& event : sequence.events) {
            const int channel = event.status & 0x0F;
            switch (event.status & 0xF0) {
            case 0xC0:
                programs_[static_cast<std::size_t>(channel)] = event.data1;
                break;
            case 0x90:
                if (event.data2 > 0) {
                    start(sequence, event, channel);
                    break;
                }
                [[fallthrough]]; // a note on at velocity 0 is a note off
            case 0x80:
                release(channel, event.data1, event.frame);
                break;
            case 0xB0:
                if (event.data1 == kAllSoundOff || event.data1 == kAllNotesOff)
                    releaseChannel(channel, event.frame);
                break;
            }
        }
        // Notes that are never released end with the pass, or their last span would be lost.
        for (int channel = 0; channel < kChannels; ++channel)
            releaseChannel(channel, passFrames_);
    }

    std::vector<MidiPart> parts()
    {
        std::vector<MidiPart> parts;
        for (Building& building : building_) {
            // A part whose notes all took no time has no span. Leaving it out also lets the sort
            // below call front() on every part.
            if (!building.part.sounding.empty())
                parts.push_back(std::move(building.part));
        }
        std::sort(parts.begin(), parts.end(), [](const MidiPart& a, const MidiPart& b) {
            return std::tuple(a.track, a.channel, a.sounding.front().from)
                 < std::tuple(b.track, b.channel, b.sounding.front().from);
        });
        return parts;
    }

private:
    void start(const MidiSequence& sequence, const MidiEvent& event, int channel)
    {
        // The synth lets a note go when the same key starts again on its channel.
        release(channel, event.data1, event.frame);
        const int program = programs_[static_cast<std::size_t>(channel)];
        // building_.size() is the index the new part is about to get; for a known combination the
        // entry stays as it is. Indices are kept rather than pointers, because building_ may move
        // its elements as it grows.
        const auto [found, isNew] = index_.try_emplace(std::tuple(event.track, channel, program), building_.size());
        if (isNew) {
            MidiPart part;
            part.track = event.track;
            if (event.track < sequence.trackNames.size())
                part.trackName = sequence.trackNames[event.track];
            part.channel = channel;
            part.program = program;
            building_.push_back({std::move(part)});
        }
        Building& building = building_[found->second];
        holders_[static_cast<std::size_t>(channel)][event.data1] = static_cast<int>(found->second);
        ++heldOnChannel_[static_cast<std::size_t>(channel)];
        // Only the first of overlapping notes opens a span; later ones join it.
        if (building.held++ == 0)
            building.since = event.frame;
    }

    void release(int channel, int key, std::uint64_t frame)
    {
        // The holder, not the channel's present program, names the part: a note that began before
        // a program change still ends in the part that started it.
        int& holder = holders_[static_cast<std::size_t>(channel)][static_cast<std::size_t>(key)];
        if (holder == kNobody)
            return;
        Building& building = building_[static_cast<std::size_t>(holder)];
        holder = kNobody;
        --heldOnChannel_[static_cast<std::size_t>(channel)];
        // The span stays open while other notes of the part are held. A note released on the frame
        // it began would make an empty span, so none is written.
        if (--building.held > 0 || frame <= building.since)
            return;
        std::vector<MidiPart::Span>& spans = building.part.sounding;
        // Spans that touch are joined: notes from 0 to 100 and from 100 to 200 give one span from
        // 0 to 200.
        if (!spans.empty() && spans.back().to == building.since)
            spans.back().to = frame;
        else
            spans.push_back({building.since, frame});
    }

    void releaseChannel(int channel, std::uint64_t frame)
    {
        // The count of held keys ends the search early, and at once on a channel where nothing
        // sounds.
        for (int key = 0; key < kKeys && heldOnChannel_[static_cast<std::size_t>(channel)] > 0; ++key)
            release(channel, key, frame);
    }

    const std::uint64_t passFrames_;
    std::array<int, kChannels> programs_{};
    std::array<std::array<int, kKeys>, kChannels> holders_{};
    std::array<int, kChannels> heldOnChannel_{};
    std::vector<Building> building_;
    std::map<std::tuple<std::uint16_t, int, int>, std::size_t> index_;
};

} // namespace

MidiParts partsOf(const MidiSequence& sequence)
{
    PartReader reader(sequence.passFrames);
    reader.read(sequence);
    return {reader.parts(), sequence.passFrames};
}

} // namespace sound
