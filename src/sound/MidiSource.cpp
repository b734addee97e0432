#include "sound/MidiSource.h"

#include <algorithm>

namespace sound {

MidiSource::MidiSource(MidiSequence sequence, std::shared_ptr<MidiSynth> synth, MidiSynth::Instruments instruments)
    : sequence_(std::move(sequence)),
      parts_(std::make_shared<const MidiParts>(partsOf(sequence_))),
      synth_(std::move(synth)),
      instruments_(std::move(instruments))
{
}

MidiSource::~MidiSource()
{
    synth_->releaseInstruments(instruments_);
}

void MidiSource::restart()
{
    restartPending_ = true;
    rewind();
}

void MidiSource::rewind()
{
    frame_ = 0;
    nextEvent_ = 0;
}

SoundSource::Rendered MidiSource::renderPass(float* stereo, int frames)
{
    const std::lock_guard font(synth_->lock());
    if (restartPending_) {
        synth_->restart();
        restartPending_ = false;
    }
    const std::vector<MidiEvent>& events = sequence_.events;
    int written = 0;
    for (;;) {
        while (nextEvent_ < events.size() && events[nextEvent_].frame <= frame_)
            synth_->send(events[nextEvent_++]);
        if (frame_ >= sequence_.passFrames || written == frames)
            break;
        const std::uint64_t until = nextEvent_ < events.size() ? events[nextEvent_].frame : sequence_.passFrames;
        const auto wanted = static_cast<std::uint64_t>(frames - written); // written < frames here
        const int count = static_cast<int>(std::min(until - frame_, wanted));
        synth_->render(stereo + 2 * written, count);
        written += count;
        frame_ += static_cast<std::uint64_t>(count);
    }
    return {written, frame_ >= sequence_.passFrames};
}

bool MidiSource::renderTail(float* stereo, int frames)
{
    const std::lock_guard font(synth_->lock());
    if (restartPending_) {
        synth_->restart();
        restartPending_ = false;
    }
    if (!synth_->ringing())
        return false;
    synth_->render(stereo, frames);
    return true;
}

} // namespace sound
