#include "wordlist/TextStream.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F. The five bytes that the code page
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) keep their own value as a C1 control
// character, as Windows itself decodes them, so no byte is ever lost.
constexpr std::array<char16_t, 32> kBytes80To9F = {
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021', // 80-87
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F', // 88-8F
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014', // 90-97
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178', // 98-9F
};

char16_t windows1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return kBytes80To9F[byte - 0x80];
    return byte;
}

QString decodeWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes)
        *out++ = QChar(windows1252ToUnicode(static_cast<unsigned char>(c)));
    return text;
}

struct OpenFile {
    int fd;
    ~OpenFile() { ::close(fd); }
};

// What stands in the place of the file, for the error line.
QString notAFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("a folder, not a file");
    if (S_ISFIFO(mode))
        return QStringLiteral("a pipe, not an ordinary file");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket, not an ordinary file");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device, not an ordinary file");
    return QStringLiteral("not an ordinary file");
}

// Reads at most limit + 1 bytes into `bytes`: one more than the limit tells that the file goes
// on. `sizeHint` is the file's size as the system gives it. Returns 0 or the system's error.
int readAtMost(int fd, qint64 limit, qint64 sizeHint, QByteArray& bytes)
{
    constexpr qint64 chunk = 64 * 1024;
    bytes.reserve(qsizetype(std::clamp<qint64>(sizeHint, 0, limit) + 1));
    for (;;) {
        const qint64 wanted = std::min(chunk, limit + 1 - bytes.size());
        if (wanted <= 0)
            return 0;
        const qsizetype before = bytes.size();
        bytes.resize(before + qsizetype(wanted));
        const ssize_t got = ::read(fd, bytes.data() + before, size_t(wanted));
        bytes.resize(before + std::max<qsizetype>(0, got));
        if (got == 0)
            return 0;
        if (got < 0 && errno != EINTR)
            return errno;
    }
}

} // namespace

bool TextStream::open(const QString& path, qint64 maxBytes)
{
    close();
    m_error.clear();
    m_bytesLeftOut = 0;
    maxBytes = std::max<qint64>(0, maxBytes);

    // Not blocking: a pipe without a writer must not hold the opening up.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        m_error = qt_error_string(errno);
        return false;
    }
    const OpenFile file{fd};
    struct stat info = {};
    if (::fstat(fd, &info) != 0) {
        m_error = qt_error_string(errno);
        return false;
    }
    // Asked of the file that is open, so that nothing can take its place in between.
    if (!S_ISREG(info.st_mode)) {
        m_error = notAFile(info.st_mode);
        return false;
    }

    QByteArray bytes;
    const int error = readAtMost(fd, maxBytes, qint64(info.st_size), bytes);
    if (error != 0) {
        m_error = qt_error_string(error);
        return false;
    }
    if (bytes.size() > maxBytes) {
        // Cut by the limit: only whole lines are kept.
        const qsizetype kept = maxBytes > 0 ? bytes.lastIndexOf('\n', qsizetype(maxBytes) - 1) + 1 : 0;
        m_bytesLeftOut = std::max<qint64>(qint64(info.st_size), bytes.size()) - kept;
        bytes.truncate(kept);
    }
    m_text = decodeWindows1252(bytes);
    return true;
}

bool TextStream::atEndOfStream() const
{
    return m_position >= m_text.size();
}

QString TextStream::readLine()
{
    if (atEndOfStream())
        return {};
    const qsizetype lineFeed = m_text.indexOf(u'\n', m_position);
    qsizetype end = lineFeed < 0 ? m_text.size() : lineFeed;
    if (lineFeed >= 0 && end > m_position && m_text[end - 1] == u'\r')
        --end;
    QString line = m_text.sliced(m_position, end - m_position);
    m_position = lineFeed < 0 ? m_text.size() : lineFeed + 1;
    return line;
}

qsizetype TextStream::linesLeft() const
{
    if (atEndOfStream())
        return 0;
    const QStringView rest = QStringView(m_text).sliced(m_position);
    return rest.count(u'\n') + (rest.endsWith(u'\n') ? 0 : 1);
}

void TextStream::close()
{
    m_text.clear();
    m_position = 0;
}
