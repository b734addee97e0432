#include "sound/PlainFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace sound {
namespace {

QString refusalOf(const struct stat& status)
{
    return S_ISREG(status.st_mode) ? QString() : notAPlainFile(S_ISDIR(status.st_mode));
}

} // namespace

QString notAPlainFile(bool folder)
{
    return folder ? QStringLiteral("it is a folder, not a file")
                  : QStringLiteral("it is not a plain file (a device or a pipe)");
}

PlainFile PlainFile::open(const QString& path, QString& error)
{
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened, so that no device is ever opened; and again once it is open,
    // as it may have been replaced in between. Opened without waiting, in case it has been: a
    // pipe's opening waits for a writer.
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        error = qt_error_string(errno);
        return {};
    }
    if (error = refusalOf(status); !error.isEmpty())
        return {};
    PlainFile file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen()) {
        error = qt_error_string(errno);
        return {};
    }
    if (::fstat(file.fd_, &status) != 0) {
        error = qt_error_string(errno);
        return {};
    }
    if (error = refusalOf(status); !error.isEmpty())
        return {};
    // A plain file is read as usual from here on.
    ::fcntl(file.fd_, F_SETFL, ::fcntl(file.fd_, F_GETFL) & ~O_NONBLOCK);
    return file;
}

std::optional<QByteArray> readPlainFile(const QString& path, qint64 maxBytes, QString& error)
{
    const PlainFile plain = PlainFile::open(path, error);
    if (!plain.isOpen())
        return std::nullopt;
    QFile file;
    if (!file.open(plain.descriptor(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        error = file.errorString();
        return std::nullopt;
    }
    QByteArray bytes = file.read(maxBytes);
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

PlainFile::PlainFile(PlainFile&& other) noexcept : fd_(other.release()) {}

PlainFile& PlainFile::operator=(PlainFile&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

PlainFile::~PlainFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int PlainFile::release()
{
    return std::exchange(fd_, -1);
}

} // namespace sound
