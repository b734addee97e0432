#pragma once

#include <QString>

#include <memory>

namespace sound {

class Loader;
class Mixer;

// Keeps the instruments of one MIDI file read while it lives, so that a player given the file
// later starts it at once: reading an orchestra's instruments from the SoundFont takes 10 to 35
// ms, which would otherwise lie between a click and the first note. A screen holds one for the
// piece that a click on it plays.
//
// The instruments are read on the loader thread, as a player's are; the memory they take is
// taken from what waits unused. When one is made, the pieces that players keep stopped (the
// background music switched off) let go of their instruments, and while it lives such a piece
// lets go of them whenever it stops; they open their file again at their next play. When any
// player is given another MIDI file, the kept instruments are let go of before that file's
// are read, so that never two pieces' instruments are in memory at once.
//
// A file that is missing or is not a MIDI file keeps nothing; the player that is given it says
// so. Made and destroyed on the thread that uses the players.
class KeptInstruments {
public:
    // For the engine's own players (AudioEngine).
    explicit KeptInstruments(const QString& path);
    KeptInstruments(Mixer& mixer, Loader& loader, const QString& path);
    ~KeptInstruments();
    KeptInstruments(const KeptInstruments&) = delete;
    KeptInstruments& operator=(const KeptInstruments&) = delete;

private:
    friend class Voice;
    struct Kept;
    // Under the mixer's lock: the file whose instruments are kept; empty once they were let go of.
    const QString& keptFile() const { return file_; }
    // Under the mixer's lock: keeps them no longer. Returns what the loader is to let go of.
    std::shared_ptr<Kept> letGoLocked();
    static void letGoOnLoader(Loader& loader, std::shared_ptr<Kept> kept);

    Mixer& mixer_;
    Loader& loader_;
    QString file_;
    std::shared_ptr<Kept> kept_; // shared with the loader's jobs
};

} // namespace sound
