#pragma once

#include "pictures/DisplayList.h"

#include <QByteArray>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace pictures {

// A Windows metafile, read and checked, ready to be drawn.
struct Metafile {
    // Whether it began with the placeable header that gives its frame and its units per inch.
    bool placeable = false;
    // The frame: the part of the metafile's logical plane that fills the picture's rectangle.
    // Taken from the placeable header, or else from the window that the metafile sets for its
    // drawing. Neither side is zero; a negative side draws the picture mirrored that way.
    QPoint frameOrigin;
    QSize frameExtent;
    // Logical units per inch: from the placeable header, or else from the mapping mode.
    int unitsPerInch = 1440;
    DisplayList drawing;
    // What was wrong with the file but did not keep it from being drawn, one line each.
    QStringList problems;
    // Records whose reading went past their parameter words (each such word read as 0). Always
    // 0 unless the reader itself asks too few words of a record before it reads them.
    int readsPastRecords = 0;

    // The frame's size in pixels at 96 pixels per inch, at least 1 x 1.
    QSize naturalSize() const;
};

// Larger files are refused before they are looked at: no picture of this program comes near.
inline constexpr qsizetype MaxMetafileBytes = 32 * 1024 * 1024;

// Whether `bytes` begin as a metafile does, with or without the placeable header.
bool looksLikeMetafile(const QByteArray& bytes);

// Reads a metafile. Every record is checked against the bytes it has before it is used; a
// broken record ends the reading (what was read before it is kept, and the problem is told),
// and an unknown one is skipped. When nothing can be drawn, returns nothing and says why in
// `error`. When `listing` is given, one line per record is added to it: where the record
// starts, its name, its parameters and what became of it.
std::optional<Metafile> readMetafile(const QByteArray& bytes, QString& error, QStringList* listing = nullptr);

} // namespace pictures
