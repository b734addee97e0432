#pragma once

#include "Palette.h"

#include <QByteArray>

namespace beeld {

// A GIF89a file of one image with a global colour table of the image's palette, the
// transparent index in a graphic control extension when the image has one, interlaced
// (rows in the four passes) when asked. Written by giflib.
QByteArray gifBytes(const IndexedImage& image, bool interlaced);

} // namespace beeld
