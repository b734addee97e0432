#include "InstalledLayout.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSize>
#include <QtEndian>

#include <filesystem>

namespace Installed {
QString launcher() { return QStringLiteral(ROZ_INSTALL_BINDIR "/rozuvururi"); }
QString program() { return QStringLiteral(ROZ_INSTALL_PROGRAMDIR "/rozuvururi"); }
QString programFolder() { return QStringLiteral(ROZ_INSTALL_PROGRAMDIR); }
QString dataFolder() { return QStringLiteral(ROZ_INSTALL_DATADIR); }
} // namespace Installed

namespace {

const QString AppId = QStringLiteral("org.example.rozuvururi");
const QList<int> IconSizes{16, 24, 32, 48, 64, 128, 256};

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Files of a folder of the source or the build, by name (without the placeholder that keeps
// an empty folder in git).
QStringList filesOf(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QStringLiteral(".gitkeep"));
    return names;
}

// The size a PNG file says it has, or an empty size.
QSize pngSize(const QString& path)
{
    const QByteArray bytes = contents(path);
    if (bytes.size() < 24 || !bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.mid(12, 4) != "IHDR")
        return {};
    return QSize(qFromBigEndian<quint32>(bytes.constData() + 16), qFromBigEndian<quint32>(bytes.constData() + 20));
}

} // namespace

QStringList layoutProblems(const QString& prefix)
{
    const QDir root(prefix);
    QStringList problems;
    QSet<QString> expected;
    const auto expect = [&](const QString& relative) {
        expected.insert(relative);
        if (!QFileInfo(root.filePath(relative)).isFile())
            problems << QStringLiteral("missing %1").arg(relative);
    };
    const auto expectCopy = [&](const QString& relative, const QString& original) {
        expect(relative);
        if (contents(root.filePath(relative)) != contents(original))
            problems << QStringLiteral("%1 differs from %2").arg(relative, original);
    };

    for (const QString& executable : {Installed::launcher(), Installed::program()}) {
        expect(executable);
        if (!QFileInfo(root.filePath(executable)).isExecutable())
            problems << QStringLiteral("%1 is not executable").arg(executable);
    }

    const QString data = Installed::dataFolder();
    for (const QString& name : filesOf(QStringLiteral(ROZ_SOURCE_DIR "/data/Geluid")))
        expectCopy(data + QStringLiteral("/Geluid/") + name, QStringLiteral(ROZ_SOURCE_DIR "/data/Geluid/") + name);
    expectCopy(data + QStringLiteral("/Data/Lijst.txt"), QStringLiteral(ROZ_SOURCE_DIR "/data/Data/Lijst.txt"));
    for (const QString& name : filesOf(QStringLiteral(ROZ_BUILT_PICTURES)))
        expectCopy(data + QStringLiteral("/Beeld/") + name, QStringLiteral(ROZ_BUILT_PICTURES "/") + name);

    // The pictures beside the program: a relative link to the data folder's pictures, so that
    // the install can move.
    const QString link = root.filePath(Installed::programFolder() + QStringLiteral("/Beeld"));
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(QFile::encodeName(link).toStdString(), error);
    if (error || target.is_absolute()
        || QFileInfo(link).canonicalFilePath() != QFileInfo(root.filePath(data + QStringLiteral("/Beeld"))).canonicalFilePath())
        problems << QStringLiteral("%1/Beeld is no relative link to %2/Beeld").arg(Installed::programFolder(), data);

    expect(QStringLiteral(ROZ_INSTALL_DATAROOTDIR "/applications/%1.desktop").arg(AppId));
    expect(QStringLiteral(ROZ_INSTALL_DATAROOTDIR "/metainfo/%1.metainfo.xml").arg(AppId));
    for (int size : IconSizes) {
        const QString icon = QStringLiteral(ROZ_INSTALL_DATAROOTDIR "/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId);
        expect(icon);
        if (QFileInfo::exists(root.filePath(icon)) && pngSize(root.filePath(icon)) != QSize(size, size))
            problems << QStringLiteral("%1 is not a PNG of %2 x %2 pixels").arg(icon).arg(size);
    }
    expectCopy(QStringLiteral(ROZ_INSTALL_DATAROOTDIR "/icons/hicolor/scalable/apps/%1.svg").arg(AppId),
               QStringLiteral(ROZ_SOURCE_DIR "/assets/beeld/svg/icoon_intro.svg"));
    expect(QStringLiteral(ROZ_INSTALL_MANDIR "/man1/rozuvururi.1.gz"));
    expect(QStringLiteral(ROZ_INSTALL_DOCDIR "/copyright"));
    expect(QStringLiteral(ROZ_INSTALL_DOCDIR "/changelog.gz"));
    // The data's package has its own.
    expect(QStringLiteral(ROZ_INSTALL_DATAROOTDIR "/doc/rozuvururi-data/copyright"));
    expect(QStringLiteral(ROZ_INSTALL_DATAROOTDIR "/doc/rozuvururi-data/changelog.gz"));

    // Nothing else.
    QDirIterator files(prefix, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString relative = root.relativeFilePath(files.next());
        if (!expected.contains(relative))
            problems << QStringLiteral("unexpected %1").arg(relative);
    }
    return problems;
}
