#include "lesson/PictureMark.h"

#include "kit/Accessibility.h"
#include "kit/Controls.h"
#include "kit/Look.h"
#include "kit/Screen.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

const QString Playing = QStringLiteral("speelt nu");

// A pixel of the picture counts as what it shows from this opacity on.
constexpr int kOpaque = 96;
// The glow's rings, as parts of its reach: white up to kWhiteEnds, a deep blue line from
// kLineBegins to kLineEnds (it reads on the yellow and light green, where white does not), then a
// white haze that fades out to nothing at the full reach (it reads on the red and violet).
constexpr float kWhiteEnds = 0.30f;
constexpr float kLineBegins = 0.36f;
constexpr float kLineEnds = 0.50f;
constexpr float kHazeBegins = 0.58f;
constexpr float kHazeOpacity = 0.75f;
constexpr float kBlue[3] = {16, 36, 150};
// The smallest reach in pixels, for a very small screen.
constexpr int kLeastReach = 5;

// Premultiplied ARGB of the glow at `part` of its reach (0 is the picture's outline).
QRgb glowAt(float part)
{
    const auto mix = [](float from, float to, float t) { return from + (to - from) * std::clamp(t, 0.0f, 1.0f); };
    // How blue and how opaque the glow is there: 0 white, 1 blue.
    float blue = 0;
    float alpha = 1;
    if (part < kLineBegins)
        blue = mix(0, 1, (part - kWhiteEnds) / (kLineBegins - kWhiteEnds));
    else if (part < kLineEnds)
        blue = 1;
    else if (part < kHazeBegins)
        blue = mix(1, 0, (part - kLineEnds) / (kHazeBegins - kLineEnds));
    if (part >= kLineEnds) {
        const float fade = mix(1, 0, (part - kLineEnds) / (1.0f - kLineEnds));
        alpha = mix(1, kHazeOpacity, (part - kLineEnds) / (kHazeBegins - kLineEnds)) * fade * fade;
    }
    const auto channel = [&](float white, float b) { return static_cast<int>(std::lround(mix(white, b, blue) * alpha)); };
    return qRgba(channel(255, kBlue[0]), channel(255, kBlue[1]), channel(255, kBlue[2]), static_cast<int>(std::lround(255 * alpha)));
}

} // namespace

PictureMark::PictureMark(Picture* picture)
    : QWidget(picture->parentWidget()), picture_(picture), description_(picture->accessibleDescription())
{
    setObjectName(picture->objectName() + QLatin1String("_mark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    Accessibility::conceal(this);
    stackUnder(picture);
    picture->installEventFilter(this);
    followPicture();
    show();
}

void PictureMark::setMarked(bool marked)
{
    if (marked == marked_)
        return;
    marked_ = marked;
    picture_->setAccessibleDescription(marked ? Playing : description_);
    update();
    emit changed(marked);
}

void PictureMark::prepare()
{
    glow();
}

int PictureMark::reach() const
{
    const auto* screen = qobject_cast<const Screen*>(window());
    const double scale = screen ? screen->scale() : 1.0;
    return std::max(kLeastReach, static_cast<int>(std::lround(kGlowTwips * scale / TwipsPerPixel)));
}

void PictureMark::followPicture()
{
    const int out = reach();
    setGeometry(picture_->geometry().adjusted(-out, -out, out, out));
}

bool PictureMark::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == picture_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        followPicture();
    return false;
}

const QImage& PictureMark::glow()
{
    const qreal ratio = devicePixelRatioF();
    if (glow_.isNull() || glowFor_ != size() || glowRatio_ != ratio) {
        glowFor_ = size();
        glowRatio_ = ratio;
        const QImage& shown = picture_->shownImage();
        const int out = static_cast<int>(std::lround(reach() * ratio));
        glow_ = shown.isNull() ? QImage() : glowAround(shown, out);
    }
    return glow_;
}

void PictureMark::paintEvent(QPaintEvent*)
{
    if (!marked_ || glow().isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), glow_);
}

QImage PictureMark::glowAround(const QImage& shown, int reach)
{
    const QImage picture = shown.format() == QImage::Format_ARGB32_Premultiplied
                               ? shown
                               : shown.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = picture.width() + 2 * reach;
    const int height = picture.height() + 2 * reach;
    // The distance of every pixel from what the picture shows, on a grid with a border of one
    // pixel that nothing reaches, so that the sweeps below need no tests at the edges.
    const int stride = width + 2;
    constexpr float far = std::numeric_limits<float>::max() / 4;
    std::vector<float> distance(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height + 2), far);
    const auto row = [&](int y) { return distance.data() + static_cast<std::ptrdiff_t>(y + 1) * stride + 1; };
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        float* d = row(y + reach) + reach;
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(line[x]) >= kOpaque)
                d[x] = 0;
        }
    }
    // Two sweeps over each pixel's neighbours, forwards and backwards.
    const float diagonal = std::sqrt(2.0f);
    for (int y = 0; y < height; ++y) {
        float* d = row(y);
        const float* above = d - stride;
        for (int x = 0; x < width; ++x)
            d[x] = std::min({d[x], d[x - 1] + 1, above[x] + 1, above[x - 1] + diagonal, above[x + 1] + diagonal});
    }
    for (int y = height - 1; y >= 0; --y) {
        float* d = row(y);
        const float* below = d + stride;
        for (int x = width - 1; x >= 0; --x)
            d[x] = std::min({d[x], d[x + 1] + 1, below[x] + 1, below[x + 1] + diagonal, below[x - 1] + diagonal});
    }
    // The glow's colour by distance, from the outline (half a pixel out of the last pixel that
    // shows the picture) to its full reach.
    constexpr int kSteps = 256;
    std::array<QRgb, kSteps + 1> colours{};
    for (int step = 0; step <= kSteps; ++step)
        colours[static_cast<std::size_t>(step)] = glowAt(static_cast<float>(step) / kSteps);
    const float stepsPerPixel = kSteps / static_cast<float>(std::max(1, reach));
    QImage glow(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(glow.scanLine(y));
        const float* d = row(y);
        for (int x = 0; x < width; ++x) {
            const float step = std::max(0.0f, d[x] - 0.5f) * stepsPerPixel;
            line[x] = step >= kSteps ? 0 : colours[static_cast<std::size_t>(std::lround(step))];
        }
    }
    glow.setDevicePixelRatio(shown.devicePixelRatio());
    return glow;
}
