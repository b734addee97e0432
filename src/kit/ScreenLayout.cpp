#include "kit/Screen.h"

#include <QGuiApplication>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <limits>

// The layout in twips: where each control lies, scaled with its font to the screen's size, in
// front of or behind the others, and its place in the tab order.

QWidget* Screen::container(QWidget* inside)
{
    return inside ? inside : surface_;
}

void Screen::place(QWidget* widget, const char* name, TwipsRect where, const Font& font, QWidget* inside,
                   bool isWindowControl)
{
    widget->setObjectName(QString::fromLatin1(name));
    placements_.push_back({widget, where, font, false, true});
    if (isWindowControl) {
        windowControls_.push_back(widget);
        widget->raise();
    } else if (!windowControls_.empty() && !inside) {
        // Pictures and labels lie behind every window control; a later one in front of the earlier ones.
        widget->stackUnder(windowControls_.front());
    }
    if (ready_)
        applyScale(placements_.back());
}

void Screen::addToTabOrder(QWidget* widget, int tabIndex)
{
    tabOrder_.push_back({widget, tabIndex});
}

void Screen::arrangeFrontToBack(std::initializer_list<QWidget*> frontToBack)
{
    std::vector<QWidget*> order(frontToBack);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if (windowControls_.empty())
            (*it)->raise();
        else
            (*it)->stackUnder(windowControls_.front());
    }
}

void Screen::setTabOrder()
{
    // Controls without a place in the tab order come after those with one.
    const auto key = [](const TabEntry& e) { return e.index < 0 ? std::numeric_limits<int>::max() : e.index; };
    std::stable_sort(tabOrder_.begin(), tabOrder_.end(),
                     [&](const TabEntry& a, const TabEntry& b) { return key(a) < key(b); });
    for (size_t i = 1; i < tabOrder_.size(); ++i)
        QWidget::setTabOrder(tabOrder_[i - 1].widget, tabOrder_[i].widget);
}

void Screen::giveFirstFocus()
{
    // The first control in tab order that can hold the focus gets it.
    for (const TabEntry& entry : tabOrder_) {
        QWidget* w = entry.widget;
        if (w && w->isVisibleTo(this) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void Screen::applyScale()
{
    const QSize design = designSizeTwips();
    if (width() <= 0 || height() <= 0)
        return;
    scaledFor_ = size();
    scale_ = std::min(width() * TwipsPerPixel / design.width(), height() * TwipsPerPixel / design.height());
    const QSize area(toPixels(design.width(), scale_), toPixels(design.height(), scale_));
    surface_->setGeometry(QRect(QPoint((width() - area.width()) / 2, (height() - area.height()) / 2), area));
    for (Placement& placement : placements_)
        applyScale(placement);
}

void Screen::applyScale(Placement& placement) const
{
    QWidget* w = placement.widget;
    if (!w)
        return;
    const TwipsRect& r = placement.place;
    const int left = toPixels(r.left, scale_);
    const int top = toPixels(r.top, scale_);
    const QRect pixels(left, top, toPixels(r.left + r.width, scale_) - left, toPixels(r.top + r.height, scale_) - top);
    if (placement.hasFont) {
        QFont font = placement.font.toolkitDefault ? QGuiApplication::font() : QFont(QStringLiteral("Arial"));
        font.setBold(placement.font.bold);
        font.setUnderline(placement.font.underline);
        // Points are for a 96 dpi screen (4 pixels to 3 points), scaled with the layout. The
        // pixel size is rounded down, so that a caption never grows past its box.
        font.setPixelSize(std::max(1, static_cast<int>(std::floor(placement.font.points * 4.0 / 3.0 * scale_ + 1e-9))));
        w->setFont(font);
    }
    if (placement.sizesToCaption) {
        const QSize text = w->fontMetrics().size(Qt::TextShowMnemonic, static_cast<QLabel*>(w)->text());
        w->setGeometry(QRect(pixels.topLeft(), text));
    } else {
        w->setGeometry(pixels);
    }
}
