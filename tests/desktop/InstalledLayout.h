#pragma once

#include <QString>
#include <QStringList>

// What an install of the program holds under its prefix: the command, the program with its
// pictures beside it, the data folder, the desktop's files and the documentation; nothing
// else. Returns what is wrong, empty when the layout is whole.
QStringList layoutProblems(const QString& prefix);

// The places of an install, relative to its prefix.
namespace Installed {
QString launcher();
QString program();
QString programFolder();
QString dataFolder();
} // namespace Installed
