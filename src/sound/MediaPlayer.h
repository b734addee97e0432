#pragma once

#include <QString>

#include <memory>

namespace sound {
class HeardPosition;
class Voice;
}

// One media player instance, as the screens use it: a file, a play count, a state, play and stop.
// Every instance is a voice of the one audio engine that mixes all of them into one output.
//
// The members are virtual so that the tests can watch what a screen tells its players.
// The values an instance starts from: how often one Play plays the file (0: over and over until
// Stop), and its volume in hundredths of a decibel (0 is full level, -200 is 2 dB lower).
struct MediaPlayerStoredState {
    int playCount = 1;
    int volume = 0;
};

class MediaPlayer {
public:
    using StoredState = MediaPlayerStoredState;

    explicit MediaPlayer(StoredState state = {});
    virtual ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // The next Play plays this file (.mid, .mp3 or .wav) from its beginning; any sound of
    // this instance ends now and the instance is stopped (a Play right after lets it sound on
    // until the new file begins, so that a click that cuts one sound for the next leaves no
    // silence between them). The file is prepared (its first piece decoded, or its instruments
    // read) on the engine's loader thread, so this returns at once.
    virtual void setFileName(const QString& path);

    // How many times in a row, without a gap, one Play plays the file; 0 plays it until Stop.
    virtual void setPlayCount(int count);

    // 2 while the instance sounds or is about to (Play came while its file was still being
    // prepared), 0 when it is stopped (also after the last pass has ended, and once the file
    // Play waited for turned out unplayable).
    virtual int PlayState() const;

    // Starts the file from its beginning and returns at once; a file still being prepared starts
    // as soon as it is ready. A missing or broken file leaves the instance silent and stopped,
    // after one line in the log; the next Play reads it again, so that a file put right meanwhile
    // sounds.
    virtual void Play();

    // Silences the instance at once, and cancels a play that waits for its file.
    virtual void Stop();

private:
    // What the listener hears of the player is read beside these members (HeardPosition).
    friend class sound::HeardPosition;
    const sound::Voice& voice() const;
    struct Voice;
    std::unique_ptr<Voice> voice_;
};
