// The word list reader on any bytes, as a file in the word list's place: every line with a "|"
// gives one entry, the term before the first "|" and the meaning up to the next, and nothing
// else; terms and meanings always pair up. The same bytes are also read as text with a limit
// that the input chooses, which must keep exactly the whole lines within it.

#include "wordlist/TextStream.h"
#include "wordlist/WordListFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> folder;
QString path;

// The input's lines as the reader splits them: at LF, a CR right before it dropped, no empty
// line after a final line end.
QList<QByteArray> linesOf(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (qsizetype i = 0; i + 1 < lines.size() || (i < lines.size() && bytes.endsWith('\n')); ++i) {
        if (lines[i].endsWith('\r'))
            lines[i].chop(1);
    }
    return lines;
}

// Characters of `text` match `bytes` one for one; ASCII stands for itself.
bool sameText(const QString& text, const QByteArray& bytes)
{
    if (text.size() != bytes.size())
        return false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80 && text[i].unicode() != byte)
            return false;
    }
    return true;
}

void checkWordList(const QByteArray& bytes)
{
    const WordList list = WordListFile::read(path);
    if (list.terms.size() != list.meanings.size())
        __builtin_trap();
    qsizetype entry = 0;
    for (const QByteArray& line : linesOf(bytes)) {
        const qsizetype termEnd = line.indexOf('|');
        if (termEnd < 0)
            continue;
        if (entry == WordListFile::MaxEntries)
            break;
        const qsizetype meaningEnd = line.indexOf('|', termEnd + 1);
        const QByteArray term = line.first(termEnd);
        const QByteArray meaning = line.sliced(termEnd + 1, (meaningEnd < 0 ? line.size() : meaningEnd) - termEnd - 1);
        if (entry >= list.terms.size() || !sameText(list.terms[entry], term) || !sameText(list.meanings[entry], meaning))
            __builtin_trap();
        ++entry;
    }
    if (entry != list.terms.size())
        __builtin_trap();
}

void checkLimitedStream(const QByteArray& bytes, qint64 limit)
{
    TextStream stream;
    if (!stream.open(path, limit))
        __builtin_trap();
    const qint64 leftOut = stream.bytesLeftOut();
    const qint64 kept = bytes.size() - leftOut;
    // Within the limit, whole lines only, and every whole line within it.
    if (leftOut < 0 || kept > limit || (leftOut == 0) != (bytes.size() <= limit)
        || (leftOut > 0 && kept > 0 && bytes[kept - 1] != '\n')
        || (leftOut > 0 && bytes.first(limit).indexOf('\n', kept) >= 0))
        __builtin_trap();
    const QList<QByteArray> lines = linesOf(bytes.first(kept));
    if (stream.linesLeft() != lines.size())
        __builtin_trap();
    for (const QByteArray& line : lines) {
        if (stream.atEndOfStream() || !sameText(stream.readLine(), line))
            __builtin_trap();
    }
    if (!stream.atEndOfStream() || stream.linesLeft() != 0)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader logs what it skips; here that is only noise.
    QLoggingCategory::setFilterRules(QStringLiteral("rozuvururi.wordlist.warning=false"));
    // In memory where the system has it: on a disk, rewriting one file thousands of times a
    // second waits for the disk at every close.
    const QString memory = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(memory).isWritable() ? memory : QDir::tempPath();
    folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/fuzz_wordlist-XXXXXX"));
    if (!folder->isValid())
        __builtin_trap();
    path = folder->filePath(QStringLiteral("Lijst.txt"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        __builtin_trap();
    file.close();

    checkWordList(bytes);
    // A limit from the first two bytes: anywhere from nothing to past the end.
    const qint64 limit = size < 2 ? 0 : ((data[0] << 8) | data[1]) % (qint64(size) + 2);
    checkLimitedStream(bytes, limit);
    return 0;
}
