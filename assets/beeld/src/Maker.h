#pragma once

// Makes the files of the catalogue from their sources.

#include "Catalogue.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace beeld {

struct MadePicture {
    QByteArray bytes;
    QString details;  // what the file holds, for the tool's report
};

// The file of one row, made from its source under assetsDir. Throws Refused.
MadePicture makePicture(const PictureRow& row, const QString& assetsDir);

// MANIFEST.md: every picture, the drawing it is made from and where that drawing comes from.
QString manifestText(const std::vector<PictureRow>& rows, const QString& assetsDir);

} // namespace beeld
