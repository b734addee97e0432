#include "app/MusicAtStart.h"

#include "core/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <optional>

namespace MusicAtStart {

namespace {

Choice choice = Choice::On;

// A settings file holds a line or two; anything much larger is not one.
constexpr qint64 LargestSettingsFile = 64 * 1024;

const QStringList OptionNames{QStringLiteral("--muziek"), QStringLiteral("--music")};
const QString SettingName = QStringLiteral("muziek");

std::optional<Choice> fromValue(const QString& value)
{
    const QString word = value.trimmed().toLower();
    if (word == QLatin1String("aan") || word == QLatin1String("on"))
        return Choice::On;
    if (word == QLatin1String("uit") || word == QLatin1String("off"))
        return Choice::Off;
    return std::nullopt;
}

// The value of the last --muziek=VALUE or --muziek VALUE; nullopt when there is none.
std::optional<QString> commandLineValue(const QStringList& arguments)
{
    std::optional<QString> value;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        for (const QString& name : OptionNames) {
            if (argument.startsWith(name + u'='))
                value = argument.mid(name.size() + 1);
            else if (argument == name)
                value = i + 1 < arguments.size() ? arguments[++i] : QString();
        }
    }
    return value;
}

// The first settings file in the system's configuration folders, or empty when none has one.
QString systemSettingsFile()
{
    QString folders = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (folders.isEmpty())
        folders = QStringLiteral("/etc/xdg");
    for (const QString& folder : folders.split(u':', Qt::SkipEmptyParts)) {
        const QFileInfo file(folder + u'/' + SettingsFileName);
        // A link to nothing is a file that cannot be read, not a missing one.
        if (file.exists() || file.isSymLink())
            return file.filePath();
    }
    return {};
}

std::optional<Choice> fromSettingsFile(const QString& path)
{
    const QFileInfo info(path);
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSound, "%s cannot be read: the music starts on", qPrintable(path));
        return std::nullopt;
    }
    if (info.size() > LargestSettingsFile) {
        qCWarning(lcSound, "%s is too large for a settings file: the music starts on", qPrintable(path));
        return std::nullopt;
    }
    file.close();
    // A line that Qt's reader cannot make sense of elsewhere in the file does not undo this one.
    const QSettings settings(path, QSettings::IniFormat);
    const QVariant value = settings.value(SettingName);
    const std::optional<Choice> chosen =
        value.typeId() == QMetaType::QString ? fromValue(value.toString()) : std::nullopt;
    if (!chosen)
        qCWarning(lcSound, "%s holds no \"muziek=aan\" or \"muziek=uit\": the music starts on", qPrintable(path));
    return chosen;
}

} // namespace

Choice read(const QStringList& arguments)
{
    if (const std::optional<QString> value = commandLineValue(arguments)) {
        if (const std::optional<Choice> chosen = fromValue(*value))
            return *chosen;
        qCWarning(lcSound, "--muziek takes \"aan\" or \"uit\", not \"%s\"; it is left out", qPrintable(*value));
    }
    const QString file = systemSettingsFile();
    if (file.isEmpty())
        return Choice::On;
    return fromSettingsFile(file).value_or(Choice::On);
}

void choose(Choice chosen)
{
    choice = chosen;
}

Choice chosen()
{
    return choice;
}

} // namespace MusicAtStart
