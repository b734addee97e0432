#pragma once

// The catalogue of every picture (catalogue.tsv): one row per made file, with its format,
// natural size, colours and the drawing it is made from.

#include <QRgb>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace beeld {

enum class Format { Gif, Jpeg, Metafile, Icon };

struct PictureRow {
    QString name;
    Format format = Format::Gif;
    int width = 0;                    // pixels, or metafile units
    int height = 0;
    int unitsPerInch = 0;             // metafiles only
    int colours = 0;                  // entries of the colour table (GIF, icon)
    std::optional<QRgb> transparent;  // GIF only
    bool interlaced = false;
    std::optional<int> catalogueBytes;
    QString source;                   // relative to the catalogue's folder
    QStringList options;              // recolour=#rrggbb:#rrggbb, without=<id>
    QString file;                     // the made file, relative to the project's root
    QString shows;
};

// Reads the catalogue's text; throws Refused naming the line of a malformed row.
std::vector<PictureRow> parseCatalogue(const QString& text, const QString& fileName);
std::vector<PictureRow> readCatalogue(const QString& path);

QString formatName(Format format);

} // namespace beeld
