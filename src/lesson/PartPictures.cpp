/*
 * Settles which picture each part belongs to, then turns the parts' sounding spans into one list
 * of marked spans per picture. picturesOfParts tries the track name, then the program, and last
 * shares out the violin pictures among the parts that yielded only the placeholder SomeViolins, so
 * callers never see it. markTimeline uses that result index by index, gathers the spans of parts
 * that share a picture, then sorts and joins them. PartMarks searches these spans by bisection, so
 * they must stay in time order and apart.
 */
#include "lesson/PartPictures.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr const char* FirstViolins = "pic1viool";
constexpr const char* SecondViolins = "pic2viool";
// A violin part that does not say which violins it is.
constexpr const char* SomeViolins = "violins";
// Counted from zero: this is General MIDI's channel 10.
constexpr int kPercussionChannel = 9;

struct Name {
    const char* name; // in letters and digits only, lower case
    const char* picture;
};

// The screen's instruments by their Dutch names, singular and plural.
constexpr std::array Names{
    Name{"piccolo", "picpiccolo"},      Name{"piccolos", "picpiccolo"},
    Name{"fluit", "picfluit"},          Name{"fluiten", "picfluit"},
    Name{"dwarsfluit", "picfluit"},     Name{"dwarsfluiten", "picfluit"},
    Name{"hobo", "pichobo"},            Name{"hobos", "pichobo"},
    Name{"klarinet", "picklarinet"},    Name{"klarinetten", "picklarinet"},
    Name{"fagot", "picfagot"},          Name{"fagotten", "picfagot"},
    Name{"saxofoon", "picSaxofoon"},    Name{"saxofoons", "picSaxofoon"},
    Name{"hoorn", "pichoorn"},          Name{"hoorns", "pichoorn"},
    Name{"trompet", "pictrompet"},      Name{"trompetten", "pictrompet"},
    Name{"trombone", "pictrombone"},    Name{"trombones", "pictrombone"},
    Name{"tuba", "picTuba"},            Name{"tubas", "picTuba"},
    Name{"pauk", "picslag"},            Name{"pauken", "picslag"},
    Name{"harp", "picharp"},            Name{"harpen", "picharp"},
    Name{"viool", SomeViolins},         Name{"violen", SomeViolins},
    Name{"viool1", FirstViolins},       Name{"1eviool", FirstViolins},
    Name{"eersteviool", FirstViolins},  Name{"1eviolen", FirstViolins},
    Name{"eersteviolen", FirstViolins}, Name{"violen1", FirstViolins},
    Name{"viool2", SecondViolins},      Name{"2eviool", SecondViolins},
    Name{"tweedeviool", SecondViolins}, Name{"2eviolen", SecondViolins},
    Name{"tweedeviolen", SecondViolins}, Name{"violen2", SecondViolins},
    Name{"altviool", "picaltviool"},    Name{"altviolen", "picaltviool"},
    Name{"cello", "piccello"},          Name{"cellos", "piccello"},
    Name{"contrabas", "piccontra"},     Name{"contrabassen", "piccontra"},
};

// A track's name as the table spells names: "de" in front dropped, then only its letters and
// digits, in lower case ("1e Viool" and "VIOOL 1" are "1eviool" and "viool1", "Hobo's" "hobos").
QByteArray spelled(const QByteArray& trackName)
{
    // Spaces are tidied first so that "de " is recognised after leading blanks too: "  De Fagot"
    // becomes "de fagot", then "fagot".
    QString name = QString::fromUtf8(trackName).simplified().toLower();
    if (name.startsWith(QLatin1String("de ")))
        name.remove(0, 3);
    QByteArray letters;
    for (const QChar c : std::as_const(name)) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))
            letters += static_cast<char>(c.unicode());
    }
    return letters;
}

// The whole spelled name must match: "Viool 3" becomes "viool3", which is not in the table, and is
// left to the program.
const char* pictureByName(const QByteArray& trackName)
{
    const QByteArray name = spelled(trackName);
    for (const Name& known : Names) {
        if (name == known.name)
            return known.picture;
    }
    return nullptr;
}

// Programs count from zero, one below the numbers in General MIDI's usual list.
const char* pictureByProgram(int program)
{
    switch (program) {
    case 40: return SomeViolins;
    case 41: return "picaltviool";
    case 42: return "piccello";
    case 43: return "piccontra";
    case 46: return "picharp";
    case 47: return "picslag";
    case 56: return "pictrompet";
    case 57: return "pictrombone";
    case 58: return "picTuba";
    case 60: return "pichoorn";
    case 64: case 65: case 66: case 67: return "picSaxofoon";
    case 68: return "pichobo";
    case 70: return "picfagot";
    case 71: return "picklarinet";
    case 72: return "picpiccolo";
    case 73: return "picfluit";
    default: return nullptr;
    }
}

// Compares the text, since equal literals need not share an address; a null picture matches
// nothing.
bool is(const char* picture, const char* which)
{
    return picture && std::strcmp(picture, which) == 0;
}

} // namespace

std::vector<const char*> picturesOfParts(const std::vector<sound::MidiPart>& parts)
{
    std::vector<const char*> pictures;
    pictures.reserve(parts.size());
    for (const sound::MidiPart& part : parts) {
        const char* picture = pictureByName(part.trackName);
        if (!picture && part.channel != kPercussionChannel)
            picture = pictureByProgram(part.program);
        pictures.push_back(picture);
    }
    // The violin pictures that the piece leaves to its parts that do not say which violins they are.
    std::vector<const char*> free;
    // Runs before any placeholder is replaced, so a part named "Viool 1" keeps its picture even
    // when a vague "Viool" comes earlier.
    for (const char* violins : {FirstViolins, SecondViolins}) {
        if (std::none_of(pictures.begin(), pictures.end(), [&](const char* p) { return is(p, violins); }))
            free.push_back(violins);
    }
    std::size_t next = 0;
    for (const char*& picture : pictures) {
        // With the parts "Viool", "Viool 2" and "Violen", only the first violins are free: the
        // first part takes them, and the third, finding none left, falls back to them as well.
        if (is(picture, SomeViolins))
            picture = next < free.size() ? free[next++] : FirstViolins;
    }
    return pictures;
}

std::vector<PictureTimeline> markTimeline(const sound::MidiParts& parts, int sampleRate)
{
    const std::vector<const char*> pictures = picturesOfParts(parts.parts);
    std::vector<PictureTimeline> timeline;
    for (std::size_t i = 0; i < parts.parts.size(); ++i) {
        if (!pictures[i])
            continue;
        auto own = std::find_if(timeline.begin(), timeline.end(),
                                [&](const PictureTimeline& t) { return is(t.picture, pictures[i]); });
        // insert returns an iterator to the new entry, which stays usable below even if the vector
        // has moved its storage.
        if (own == timeline.end())
            own = timeline.insert(timeline.end(), {pictures[i], {}});
        const std::vector<sound::MidiPart::Span>& sounding = parts.parts[i].sounding;
        own->marked.insert(own->marked.end(), sounding.begin(), sounding.end());
    }
    // The rest in frames: at a sample rate of 48000 this is 1200.
    const auto bridged = static_cast<std::uint64_t>(std::lround(kBridgedRestSeconds * sampleRate));
    for (PictureTimeline& picture : timeline) {
        std::vector<sound::MidiPart::Span>& spans = picture.marked;
        // The joining below compares a span only with the last joined one, so spans gathered from
        // several parts must first be ordered by their start.
        std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.from < b.from; });
        std::vector<sound::MidiPart::Span> joined;
        for (const sound::MidiPart::Span& span : spans) {
            // With 1200 bridged frames, 0 to 5000 and 6000 to 9000 become 0 to 9000, as 6000 is
            // within 6200. The larger end is kept because a span may lie wholly inside the one
            // before it.
            if (!joined.empty() && span.from <= joined.back().to + bridged)
                joined.back().to = std::max(joined.back().to, span.to);
            else
                joined.push_back(span);
        }
        spans = std::move(joined);
    }
    // In the order in which they are first marked.
    std::stable_sort(timeline.begin(), timeline.end(), [](const PictureTimeline& a, const PictureTimeline& b) {
        // Pictures first marked at the same frame keep the order of their parts, as the sort is
        // stable.
        return a.marked.front().from < b.marked.front().from;
    });
    return timeline;
}
