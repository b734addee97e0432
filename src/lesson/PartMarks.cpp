#include "lesson/PartMarks.h"

#include "lesson/PictureMark.h"
#include "kit/Controls.h"
#include "sound/MediaPlayer.h"

#include <algorithm>

namespace {

using namespace std::chrono_literals;

// While the first frames of a play are on their way, and in the last period before a mark
// changes, the engine is asked again this often: the ear's place is known best right after the
// output has taken a period.
constexpr auto kCloseLook = 1ms;
// At most this long between two looks while a piece plays, whatever the marks wait for.
constexpr auto kLongestWait = 250ms;
// Readings older than this say nothing more about the ear: the output's clock may drift.
constexpr auto kReadingsKept = 2s;
constexpr std::size_t kMostReadings = 16;

struct MarkAt {
    bool marked;
    std::uint64_t changes; // the first frame after, at which it changes
};

// Whether `spans` mark `frame`, and where that changes next (`end` when it does not before).
MarkAt markAt(const std::vector<sound::MidiPart::Span>& spans, std::uint64_t frame, std::uint64_t end)
{
    const auto after = std::upper_bound(spans.begin(), spans.end(), frame,
                                        [](std::uint64_t f, const sound::MidiPart::Span& s) { return f < s.from; });
    if (after != spans.begin() && frame < std::prev(after)->to)
        return {true, std::prev(after)->to};
    return {false, after != spans.end() ? after->from : end};
}

} // namespace

PartMarks::PartMarks(const std::vector<Picture*>& pictures)
{
    for (Picture* picture : pictures)
        marks_.push_back(new PictureMark(picture)); // owned by the picture's parent
    next_.setSingleShot(true);
    next_.setTimerType(Qt::PreciseTimer);
    connect(&next_, &QTimer::timeout, this, &PartMarks::look);
}

PartMarks::~PartMarks() = default;

void PartMarks::follow(const MediaPlayer& player)
{
    heard_.emplace(player);
    sampleRate_ = heard_->sampleRate();
    periodFrames_ = heard_->periodFrames();
    readings_.clear();
    look();
}

void PartMarks::stop()
{
    next_.stop();
    heard_.reset();
    readings_.clear();
    markNone();
}

void PartMarks::markNone()
{
    for (PictureMark* mark : marks_)
        mark->setMarked(false);
}

void PartMarks::look()
{
    if (!heard_)
        return;
    const sound::HeardPosition::Now now = heard_->now();
    const Clock::time_point at = Clock::now();
    if (now.state == sound::HeardPosition::State::Silent) {
        stop();
        return;
    }
    if (now.parts != parts_)
        adopt(now.parts);
    if (now.state == sound::HeardPosition::State::Coming) {
        markNone();
        lookAgainIn(now.comingIn);
        return;
    }
    // A sample, or a piece in which no picture plays.
    if (timeline_.empty()) {
        stop();
        return;
    }
    const std::uint64_t heard = heardNow(at, now.frames);
    if (now.lastPassEnd && heard >= *now.lastPassEnd) {
        stop();
        return;
    }
    const std::uint64_t frame = heard % passFrames_;
    std::uint64_t change = passFrames_;
    for (const Marking& marking : timeline_) {
        const MarkAt state = markAt(marking.marked, frame, passFrames_);
        marking.mark->setMarked(state.marked);
        change = std::min(change, state.changes);
    }
    lookAgainIn(change - frame);
}

void PartMarks::adopt(std::shared_ptr<const sound::MidiParts> parts)
{
    parts_ = std::move(parts);
    timeline_.clear();
    markNone();
    if (!parts_ || parts_->passFrames == 0)
        return;
    passFrames_ = parts_->passFrames;
    for (PictureTimeline& picture : markTimeline(*parts_, sampleRate_)) {
        const auto mark = std::find_if(marks_.begin(), marks_.end(), [&](const PictureMark* m) {
            return m->picture()->objectName() == QLatin1String(picture.picture);
        });
        if (mark == marks_.end())
            continue;
        (*mark)->prepare();
        timeline_.push_back({*mark, std::move(picture.marked)});
    }
}

// The frame that reaches the ear now. The engine reads in whole periods: the ear was at or ahead
// of each reading when it was taken, and has moved on at the sample rate since; the latest of
// these bounds is taken, never more than a period ahead of the newest reading.
std::uint64_t PartMarks::heardNow(Clock::time_point now, std::uint64_t heard)
{
    std::erase_if(readings_, [&](const Reading& r) { return now - r.at > kReadingsKept || r.heard > heard; });
    if (readings_.size() == kMostReadings)
        readings_.erase(readings_.begin());
    readings_.push_back({now, heard});
    std::uint64_t ear = heard;
    for (const Reading& reading : readings_) {
        const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(now - reading.at).count();
        ear = std::max(ear, reading.heard + static_cast<std::uint64_t>(since) * std::uint64_t(sampleRate_) / 1'000'000'000);
    }
    return std::min(ear, heard + static_cast<std::uint64_t>(periodFrames_));
}

// `frames` from now the marks change (0: not known). The look before comes a period early and
// the looks of that period close together, so that the change is seen within a look of when the
// output takes the period that holds it.
void PartMarks::lookAgainIn(std::uint64_t frames)
{
    const auto period = static_cast<std::uint64_t>(periodFrames_);
    std::chrono::nanoseconds wait = kCloseLook;
    if (frames > 2 * period)
        wait = std::chrono::nanoseconds((frames - period) * 1'000'000'000 / static_cast<std::uint64_t>(sampleRate_));
    // The timer counts whole milliseconds.
    next_.start(std::chrono::ceil<std::chrono::milliseconds>(std::clamp<std::chrono::nanoseconds>(wait, kCloseLook, kLongestWait)));
}
