#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <cmath>
#include <initializer_list>
#include <utility>

// The shared look of the screens: places in twips, colours as the layouts write them
// (&H00BBGGRR&), fonts in points, the two families of screens.

// A control's place on its screen (or in its frame), in twips: 1440 twips make an inch,
// 20 twips a point; on a 96 dpi screen at scale 1, 15 twips make one pixel.
struct TwipsRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Every full-screen layout fits within this area.
inline constexpr int DesignWidthTwips = 11895;
inline constexpr int DesignHeightTwips = 8175;
inline constexpr double TwipsPerPixel = 15.0;

inline int toPixels(int twips, double scale)
{
    return static_cast<int>(std::lround(twips * scale / TwipsPerPixel));
}

// A colour written as &H00BBGGRR&: blue, green and red bytes.
struct Colour {
    quint32 bgr = 0;
    QColor toQColor() const { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }
    friend bool operator==(Colour, Colour) = default;
};

inline constexpr Colour LightGreen{0x00C0FFC0};
inline constexpr Colour LightGrey{0x00E0E0E0};
inline constexpr Colour Blue{0x00FF0000};
inline constexpr Colour Red{0x000000FF};
inline constexpr Colour DarkGreen{0x00004000};
inline constexpr Colour Green{0x00008000};
inline constexpr Colour BrightGreen{0x0000FF00};
inline constexpr Colour Purple{0x00800080};
inline constexpr Colour LightYellow{0x00C0FFFF};
inline constexpr Colour LightBlue{0x00FFC0C0};
inline constexpr Colour Yellow{0x0000FFFF};
inline constexpr Colour DarkRed{0x00000080};
inline constexpr Colour DarkBlue{0x00800000};
inline constexpr Colour Magenta{0x00FF00FF};
inline constexpr Colour LightOrange{0x00C0E0FF};
inline constexpr Colour Teal{0x00C0C000};
inline constexpr Colour BrownOrange{0x000040C0};
// The toolkit's standard colours of a text box.
inline constexpr Colour WindowBack{0x00FFFFFF};
inline constexpr Colour WindowText{0x00000000};

// Gives a widget the layout's colours, each in its role of the widget's palette:
// setColours(label, {{QPalette::WindowText, Red}, {QPalette::Window, LightGreen}}).
inline void setColours(QWidget* widget, std::initializer_list<std::pair<QPalette::ColorRole, Colour>> colours)
{
    QPalette palette = widget->palette();
    for (const auto& [role, colour] : colours)
        palette.setColor(role, colour.toQColor());
    widget->setPalette(palette);
}

// A font of the layouts: Arial (Liberation Sans, which has Arial's metrics) at a size in
// points, or the toolkit's default font.
struct Font {
    double points = 0;
    bool bold = true;
    bool underline = false;
    bool toolkitDefault = false;
};

constexpr Font Arial(double points) { return Font{points, true, false, false}; }
constexpr Font ArialRegular(double points) { return Font{points, false, false, false}; }
constexpr Font ArialUnderlined(double points) { return Font{points, true, true, false}; }
constexpr Font ToolkitDefault(double points) { return Font{points, false, false, true}; }

// The two families of full-screen screens, and the splash with a look of its own.
enum class Look { GreenScreen, GreyScreen, Splash };
