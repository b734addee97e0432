#pragma once

#include <cstdint>
#include <memory>
#include <optional>

class MediaPlayer;

namespace sound {

struct MidiParts;
class Voice;

// What the listener hears of one player: how much of the take that it plays has reached the ear,
// the output's delay counted, and the parts of the piece it plays. For a screen that shows a
// piece's parts while they sound; the player's own face stays the five members the screens use.
//
// A reading takes the mixer's lock for a moment and never waits for a file. The frames heard
// move on in whole periods of the output: the ear is at or ahead of them, by less than a period.
class HeardPosition {
public:
    // Reads `player`, which must outlive this.
    explicit HeardPosition(const MediaPlayer& player);

    enum class State {
        Silent, // the player plays nothing, and waits for nothing
        Coming, // a play waits for its file, or its first frames have not reached the ear yet
        Heard,  // its take is being heard
    };
    struct Now {
        State state = State::Silent;
        // Heard: frames of the take heard so far, its passes one after the other.
        std::uint64_t frames = 0;
        // Coming: frames until the take's first frame is heard; 0 while that is not known (the
        // take's first frames are not mixed yet).
        std::uint64_t comingIn = 0;
        // Where the take's last pass ends, once that is known (not for a play until stop).
        std::optional<std::uint64_t> lastPassEnd;
        // The parts of the piece that plays (Coming, once its first frames exist, and Heard);
        // nothing for a sample.
        std::shared_ptr<const MidiParts> parts;
    };
    Now now() const;

    // Frames per second of the output, and of the frames above.
    int sampleRate() const;
    // How far the frames heard move on at a time.
    int periodFrames() const;

private:
    const Voice& voice_;
};

} // namespace sound
