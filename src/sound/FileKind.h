#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace sound {

enum class SoundKind { Midi, Mp3, Wav, Unknown };

// A sound file found on disk, and what kind of sound its name says it holds.
struct SoundFile {
    QString path;
    SoundKind kind;
};

// The kind of a sound file, told by its extension in any letter case (.mid, .mp3, .wav).
SoundKind soundKindOf(const QString& path);

// Finds the file that `path` names (in any letter case) and tells its kind from its extension.
// It opens no file, but looks the path up in the file system: where the path is not there as
// it is spelled, each folder on the way is listed to find the name in another letter case
// (DataPaths::findFile). On failure (no such file, a folder or a device in its place, an
// extension of no sound kind) returns nothing and says why in `error`.
std::optional<SoundFile> findSoundFile(const QString& path, QString& error);

// The first bytes of a file, as many as its content is told by (kContentHeadBytes). The loader
// reads them once for each file it opens; nothing, and why in `error`, when the file cannot be
// opened or is no plain file (see PlainFile).
inline constexpr qsizetype kContentHeadBytes = 16;
std::optional<QByteArray> readHead(const QString& path, QString& error);
// The same, empty when there is none.
QByteArray headOf(const QString& path);

// What the first bytes of a file show it to be ("a MIDI file", "a WAV file", "a text file"),
// for the reason a file cannot be played; empty when they show nothing we know.
QString describeContent(const QByteArray& head);

// Before a decoder is given the file: why its first bytes show it to be no file of its kind
// at all, or empty. (mpg123 finds MPEG frames in other files too, and libsndfile reads MP3
// through a decoder that writes to standard error.)
QString refusalBeforeOpening(const SoundFile& file, const QByteArray& head);

// After the file's decoder refused it with `decoderError`: why it cannot be played, in the
// words that fit best (an empty file, another kind of file under this name, or the decoder's).
QString refusalAfterOpening(const SoundFile& file, const QByteArray& head, const QString& decoderError);

} // namespace sound
