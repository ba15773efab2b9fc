#include "platform/forms/Colours.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
double Channel(double c)
{
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return 0.2126 * Channel(rgb.red()) + 0.7152 * Channel(rgb.green()) + 0.0722 * Channel(rgb.blue());
}
}  // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableTextOn(const QColor& background, const QColor& preferred)
{
    // 4.5 to 1: what body text needs.
    if (preferred.isValid() && ContrastRatio(background, preferred) >= 4.5)
        return preferred;
    const QColor black(0x10, 0x10, 0x10);
    const QColor white(0xF8, 0xF8, 0xF8);
    return ContrastRatio(background, black) >= ContrastRatio(background, white) ? black : white;
}

bool IsDarkColour(const QColor& colour) { return Luminance(colour) < 0.18; }

void DrawWithPaletteColours(QWidget* window)
{
    if (!window)
        return;
    // A widget's own rules win over those it inherits, whatever their selectors; the
    // labels show the window's background, which the palette gives.
    window->setStyleSheet(QStringLiteral("QLabel { color: palette(window-text); background: transparent; }"));
}
