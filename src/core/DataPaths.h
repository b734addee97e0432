#pragma once

#include <QString>

// Where the program finds its data. Paths are formed at the moment they are used, by
// plain concatenation of a base and fixed tails written with backslashes ("\Geluid\Harp.wav");
// the backslashes become the native separator and nothing else is added or removed, so a
// base at the root of the file system gives a doubled separator, which the system accepts.
namespace DataPaths {

// The folder that holds the program file (pictures are read from under it).
QString programFolder();

// The process's current directory at this moment (sounds and the word list).
QString currentDirectory();

// base + tail, the tail's backslashes turned into the native separator.
QString join(const QString& base, const QString& tail);

// The data files were named on a system that ignores letter case. Returns the path of the
// file that `path` names, following each component in a case-insensitive way where the exact
// spelling is not found; empty when there is no such file.
QString findFile(const QString& path);

// Like findFile, for whatever stands under that name: a file, a folder, a device or a pipe.
// Tells what is in the place of a file that findFile does not give; empty when nothing is there.
QString findEntry(const QString& path);

// The name under which the file system stores the file that `path` names (without its
// folder, letter case as stored), or empty when there is no such file. Hidden files do not count.
QString storedFileName(const QString& path);

} // namespace DataPaths
