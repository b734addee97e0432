#pragma once

#include <QString>
#include <QStringList>

// The terms of the word list with their meanings: meanings[i] explains terms[i].
struct WordList {
    QStringList terms;
    QStringList meanings;
};

// The word list file: one entry per line, the term and its meaning separated by "|".
namespace WordListFile {

// The most entries read: a thousand times the shipped word list, and still a list that opens in
// a tenth of a second. Lines after the last of them are left out, with a line on the log.
constexpr int MaxEntries = 100000;

// current directory + "\Data\Lijst.txt", formed at the moment of the call.
QString path();

// Reads the word list at `path`, in file order. The folder and file are also found when
// only their letter case differs ("DATA"). Each line is cut at every "|": the first field
// is the term, the second its meaning, both exactly as written; further fields are ignored
// and a term that occurs twice is listed twice. An empty line or a line without "|" adds
// nothing, so the two lists always stay the same length.
//
// A missing or unreadable file, or a folder, device or pipe in its place, gives an empty word
// list and one line on the log that names the cause. Of a huge file, only the whole lines within
// TextStream's limit and at most MaxEntries entries are read, and the log tells what was left
// out. The file is only read, never written.
WordList read(const QString& path);

} // namespace WordListFile
