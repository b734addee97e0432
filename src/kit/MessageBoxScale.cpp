#include "kit/MessageBoxScale.h"

#include "kit/Screen.h"

#include <QFontInfo>
#include <QLayout>
#include <QMessageBox>

#include <algorithm>
#include <cmath>

void setScreensScale(QMessageBox& box, const QWidget* over)
{
    const auto* screen = over ? qobject_cast<const Screen*>(over->window()) : nullptr;
    if (!screen)
        return;
    const double scale = screen->scale();
    QFont font = box.font();
    // Points as the screens count them: at 96 dpi (4 pixels to 3 points), scaled with the layout.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 3.0 / 4.0;
    const int scaled = static_cast<int>(std::floor(points * 4.0 / 3.0 * scale + 1e-9));
    const int own = QFontInfo(font).pixelSize();
    if (scaled <= own)
        return;
    font.setPixelSize(scaled);
    box.setFont(font);
    if (QLayout* layout = box.layout()) {
        const double grown = static_cast<double>(scaled) / own;
        const QMargins margins = layout->contentsMargins();
        const auto grow = [grown](int pixels) { return static_cast<int>(std::lround(pixels * grown)); };
        layout->setContentsMargins(grow(margins.left()), grow(margins.top()), grow(margins.right()),
                                   grow(margins.bottom()));
        if (layout->spacing() > 0)
            layout->setSpacing(grow(layout->spacing()));
    }
}
