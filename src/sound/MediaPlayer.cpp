#include "sound/MediaPlayer.h"

#include "sound/AudioEngine.h"
#include "sound/Voice.h"

namespace {

constexpr int kStopped = 0;
constexpr int kPlaying = 2;

} // namespace

struct MediaPlayer::Voice : sound::Voice {
    using sound::Voice::Voice;
};

MediaPlayer::MediaPlayer(StoredState state)
    : voice_(std::make_unique<Voice>(sound::AudioEngine::instance().mixer(), sound::AudioEngine::instance().loader(),
                                     state.playCount, state.volume))
{
}

MediaPlayer::~MediaPlayer() = default;

const sound::Voice& MediaPlayer::voice() const
{
    return *voice_;
}

void MediaPlayer::setFileName(const QString& path)
{
    voice_->load(path);
}

void MediaPlayer::setPlayCount(int count)
{
    voice_->setPlayCount(count);
}

int MediaPlayer::PlayState() const
{
    return voice_->isPlaying() ? kPlaying : kStopped;
}

void MediaPlayer::Play()
{
    voice_->play();
}

void MediaPlayer::Stop()
{
    voice_->stop();
}
