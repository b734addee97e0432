#include "sound/FileKind.h"

#include "core/DataPaths.h"
#include "sound/PlainFile.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace sound {
namespace {

const QString kMidiContent = QStringLiteral("a MIDI file");
const QString kWavContent = QStringLiteral("a WAV file");
const QString kMp3Content = QStringLiteral("an MP3 file");

QString contentOfKind(SoundKind kind)
{
    switch (kind) {
    case SoundKind::Midi: return kMidiContent;
    case SoundKind::Mp3: return kMp3Content;
    case SoundKind::Wav: return kWavContent;
    case SoundKind::Unknown: break;
    }
    return {};
}

QString underItsName(const QString& content, const QString& path)
{
    return QStringLiteral("%1 under a .%2 name").arg(content, QFileInfo(path).suffix());
}

} // namespace

SoundKind soundKindOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("mid") || suffix == QLatin1String("midi"))
        return SoundKind::Midi;
    if (suffix == QLatin1String("mp3"))
        return SoundKind::Mp3;
    if (suffix == QLatin1String("wav"))
        return SoundKind::Wav;
    return SoundKind::Unknown;
}

std::optional<SoundFile> findSoundFile(const QString& path, QString& error)
{
    const QString file = DataPaths::findFile(path);
    if (file.isEmpty()) {
        const QFileInfo there(QDir::fromNativeSeparators(path));
        if (there.exists())
            error = notAPlainFile(there.isDir());
        else
            error = QStringLiteral("no such file");
        return std::nullopt;
    }
    const SoundKind kind = soundKindOf(file);
    if (kind == SoundKind::Unknown) {
        error = QStringLiteral("not a .mid, .mp3 or .wav file");
        return std::nullopt;
    }
    return SoundFile{file, kind};
}

std::optional<QByteArray> readHead(const QString& path, QString& error)
{
    return readPlainFile(path, kContentHeadBytes, error);
}

QByteArray headOf(const QString& path)
{
    QString error;
    return readHead(path, error).value_or(QByteArray());
}

QString describeContent(const QByteArray& head)
{
    const auto byte = [&](int i) { return i < head.size() ? static_cast<unsigned char>(head[i]) : 0u; };
    if (head.startsWith("MThd") || (head.startsWith("RIFF") && head.mid(8, 4) == "RMID"))
        return kMidiContent;
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WAVE")
        return kWavContent;
    // An ID3 tag, or an MPEG audio frame header (layer I, II or III).
    if (head.startsWith("ID3") || (byte(0) == 0xFF && (byte(1) & 0xE0) == 0xE0 && (byte(1) & 0x06) != 0))
        return kMp3Content;
    if (head.startsWith("fLaC"))
        return QStringLiteral("a FLAC file");
    if (head.startsWith("OggS"))
        return QStringLiteral("an Ogg file");
    if (head.startsWith("FORM"))
        return QStringLiteral("an AIFF file");
    const bool text = !head.isEmpty() && std::all_of(head.begin(), head.end(), [](char c) {
        return (c >= 0x20 && c < 0x7F) || c == '\t' || c == '\n' || c == '\r';
    });
    return text ? QStringLiteral("a text file") : QString();
}

QString refusalBeforeOpening(const SoundFile& file, const QByteArray& head)
{
    if (head.isEmpty() && QFileInfo(file.path).size() == 0)
        return QStringLiteral("the file is empty");
    const QString content = describeContent(head);
    if ((file.kind == SoundKind::Mp3 && !content.isEmpty() && content != kMp3Content)
        || (file.kind == SoundKind::Wav && content == kMp3Content))
        return underItsName(content, file.path);
    return {};
}

QString refusalAfterOpening(const SoundFile& file, const QByteArray& head, const QString& decoderError)
{
    if (head.isEmpty() && QFileInfo(file.path).size() == 0)
        return QStringLiteral("the file is empty");
    const QString content = describeContent(head);
    if (!content.isEmpty() && content != contentOfKind(file.kind))
        return underItsName(content, file.path);
    return decoderError;
}

} // namespace sound
