#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace sound {

// A sound file opened for reading on the engine's threads. Only a plain file is opened: a pipe,
// a device or a folder that stands in a sound file's place (put there since the player checked
// the name) is refused at once, where reading it would wait for a writer that never comes.
class PlainFile {
public:
    // On failure the file is not open, and `error` says why.
    static PlainFile open(const QString& path, QString& error);

    PlainFile() = default;
    PlainFile(PlainFile&& other) noexcept;
    PlainFile& operator=(PlainFile&& other) noexcept;
    ~PlainFile();
    PlainFile(const PlainFile&) = delete;
    PlainFile& operator=(const PlainFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    // Hands the descriptor over to whoever closes it now.
    int release();

private:
    explicit PlainFile(int fd) : fd_(fd) {}

    int fd_ = -1;
};

// Up to `maxBytes` of the file's first bytes; nothing, and why in `error`, when it cannot be
// opened, is no plain file or cannot be read.
std::optional<QByteArray> readPlainFile(const QString& path, qint64 maxBytes, QString& error);

// Why what stands under a sound file's name is no plain file; `folder` tells the two apart.
QString notAPlainFile(bool folder);

} // namespace sound
