#pragma once

#include "lesson/PartPictures.h"
#include "sound/HeardPosition.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class MediaPlayer;
class Picture;
class PictureMark;

// While a player plays a MIDI piece, marks every instrument picture whose part sounds at that
// moment as the child hears it, and unmarks it when its part rests (see PartPictures for which
// picture plays which part, PictureMark for the mark).
//
// The piece's parts and the frame that reaches the ear come from the sound engine
// (HeardPosition). Between two readings the frame heard moves on with the clock; the next change
// of any mark is waited for with a timer, so that nothing runs between changes, and a change
// repaints only the marks that change. When the piece ends, is stopped, or another file plays,
// every mark goes at once.
class PartMarks : public QObject {
    Q_OBJECT
public:
    // Marks `pictures`, which must outlive this.
    explicit PartMarks(const std::vector<Picture*>& pictures);
    ~PartMarks() override;

    // `player` was just told to play: what it plays is followed, until it ends or stop().
    // `player` must outlive the following.
    void follow(const MediaPlayer& player);
    // Every mark goes, now, and nothing more is followed.
    void stop();

private:
    using Clock = std::chrono::steady_clock;

    void look();
    void adopt(std::shared_ptr<const sound::MidiParts> parts);
    void markNone();
    void lookAgainIn(std::uint64_t frames);
    std::uint64_t heardNow(Clock::time_point now, std::uint64_t heard);

    std::vector<PictureMark*> marks_;
    std::optional<sound::HeardPosition> heard_;

    std::shared_ptr<const sound::MidiParts> parts_; // the piece that the timeline is of
    struct Marking {
        PictureMark* mark;
        std::vector<sound::MidiPart::Span> marked;
    };
    std::vector<Marking> timeline_;
    std::uint64_t passFrames_ = 0;
    int sampleRate_ = 0;
    int periodFrames_ = 0;

    // The engine's recent readings: the ear was at or ahead of each, and has moved on since.
    struct Reading {
        Clock::time_point at;
        std::uint64_t heard;
    };
    std::vector<Reading> readings_;

    QTimer next_;
};
