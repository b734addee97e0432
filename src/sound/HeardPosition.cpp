#include "sound/HeardPosition.h"

#include "sound/AudioEngine.h"
#include "sound/MediaPlayer.h"
#include "sound/Voice.h"

namespace sound {

HeardPosition::HeardPosition(const MediaPlayer& player) : voice_(player.voice()) {}

HeardPosition::Now HeardPosition::now() const
{
    const Voice::Progress progress = voice_.progress();
    Now now;
    if (!progress.busy)
        return now;
    now.state = State::Coming;
    now.parts = progress.parts;
    if (!progress.take)
        return now;
    const auto delay = static_cast<std::uint64_t>(AudioEngine::instance().outputDelayFrames());
    now.lastPassEnd = progress.take->lastPassEnd;
    // The frame the mixer made last is heard `delay` frames later. Before the take's first mix,
    // when that comes is not known.
    if (progress.take->read < delay) {
        if (progress.take->read > 0)
            now.comingIn = delay - progress.take->read;
        return now;
    }
    now.state = State::Heard;
    now.frames = progress.take->read - delay;
    return now;
}

int HeardPosition::sampleRate() const
{
    return AudioEngine::instance().mixer().sampleRate();
}

int HeardPosition::periodFrames() const
{
    return AudioEngine::instance().periodFrames();
}

} // namespace sound
