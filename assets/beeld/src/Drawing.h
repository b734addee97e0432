#pragma once

// A drawing of the set (an SVG file), checked against the style sheet's subset of SVG and
// prepared for rendering: its options applied, the parts that draw nothing removed.

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace beeld {

struct Drawing {
    QString name;        // as the messages name it, e.g. svg/tuba.svg
    QString provenance;  // where it comes from, from its first comment
    QRectF viewBox;
    QByteArray svg;      // ready for QSvgRenderer
};

// Throws Refused, naming the file and line, for a drawing without its source comment, with
// an element or attribute outside the subset (gradients, text, images, filters, opacity, ...),
// or with an option that does not fit it.
//   recolour=#000000:#1f3fbf   every fill and stroke of the first colour gets the second
//   without=nummers            the element with that id is left out
Drawing prepareDrawing(const QString& name, const QByteArray& bytes, const QStringList& options = {});

// The text of a drawing's source comment; throws Refused when it has none.
QString provenanceOf(const QString& name, const QByteArray& bytes);

} // namespace beeld
