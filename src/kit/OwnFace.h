#pragma once

#include <QString>

class QFont;

// The program's own face: Arial, in every text it shows, message boxes included. On a free
// desktop Liberation Sans (or another face of Arial's widths) stands in for it; what the system
// calls sans-serif may be any face, even a typewriter face.
namespace OwnFace {

inline const QString Family = QStringLiteral("Arial");

// Makes Arial the application's font at the desktop's size, for every kind of widget (the
// desktop's own choices per kind, a message box's included, give way). When Arial resolves to a
// face whose letters are wider or narrower than Arial's, so that texts no longer fit their boxes
// as laid out, says so once on the log (rozuvururi.screens).
void install();

// True when the face that the font resolves to has Arial's advance widths.
bool hasArialWidths(const QFont& font);

} // namespace OwnFace
