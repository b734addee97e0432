#pragma once

#include "Palette.h"

#include <QByteArray>

namespace beeld {

// An ICO file of one 32 x 32 image at 4 bits per pixel (16 colours) with an all-opaque AND
// mask: 766 bytes.
QByteArray iconBytes(const IndexedImage& image);

} // namespace beeld
