// The settings file that says whether the start screen starts with music, on any bytes (Qt's
// INI reader underneath, with its escapes and sections): the reader answers on or off, the
// same on the same bytes, and on for a file too large to be a settings file.

#include "app/MusicAtStart.h"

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
int inputs = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The reader says on the log what it cannot use; here that is only noise.
    QLoggingCategory::setFilterRules(QStringLiteral("rozuvururi.sound.warning=false"));
    // In memory where the system has it, as the file is written anew for every input.
    const QString memory = QStringLiteral("/dev/shm");
    const QString base = QFileInfo(memory).isWritable() ? memory : QDir::tempPath();
    folder = std::make_unique<QTemporaryDir>(base + QStringLiteral("/fuzz_musicatstart-XXXXXX"));
    if (!folder->isValid())
        __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // A configuration folder of its own for each input: Qt keeps the files it read, and takes
    // one rewritten within the same millisecond at the same size for the one it knows.
    const QString configuration = folder->filePath(QString::number(inputs++));
    if (!QDir().mkpath(configuration))
        __builtin_trap();
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(configuration));
    QFile file(configuration + u'/' + MusicAtStart::SettingsFileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        __builtin_trap();
    file.close();

    const QStringList arguments{QStringLiteral("rozuvururi")};
    const MusicAtStart::Choice choice = MusicAtStart::read(arguments);
    if (choice != MusicAtStart::Choice::On && choice != MusicAtStart::Choice::Off)
        __builtin_trap();
    if (MusicAtStart::read(arguments) != choice)
        __builtin_trap();
    if (choice == MusicAtStart::Choice::Off && size > 64 * 1024)
        __builtin_trap();
    QFile::remove(file.fileName());
    QDir().rmdir(configuration);
    return 0;
}
