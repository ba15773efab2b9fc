#pragma once
// The colours a label is actually drawn with, read from the pixels of its window
// as the style paints it: the background most of the label's pixels show, and
// the pixel farthest from it, the ink of its text. Also a palette scope for the
// light desktop, to go with tests/DarkPalette.h.

#include "DarkPalette.h"
#include "platform/forms/Colours.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QWidget>

#include <memory>
#include <vector>

struct DrawnColours {
    QColor text;
    QColor background;
    double contrast() const { return ContrastRatio(text, background); }
};

inline DrawnColours DrawnColoursOf(const QLabel* label)
{
    QWidget* window = label->window();
    const QRect area(label->mapTo(window, QPoint(0, 0)), label->size());
    const QImage image = window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    DrawnColours drawn{QColor(background), QColor(background)};
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (ContrastRatio(QColor(it.key()), drawn.background) > drawn.contrast())
            drawn.text = QColor(it.key());
    return drawn;
}

// The text of a label and the colours it is drawn with.
struct LabelReading {
    QString text;
    DrawnColours colours;
};

// The visible text labels of a box or dialog, as drawn.
inline std::vector<LabelReading> ReadLabels(QWidget* window)
{
    std::vector<LabelReading> readings;
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            readings.push_back({label->text(), DrawnColoursOf(label)});
    return readings;
}

// The desktop's palette for a scope: Breeze Dark, or the style's own light one.
class DesktopPaletteScope {
public:
    explicit DesktopPaletteScope(bool dark) : m_before(QApplication::palette())
    {
        if (dark)
            m_dark = std::make_unique<DarkPaletteScope>();
        else
            QApplication::setPalette(QApplication::style()->standardPalette());
    }
    ~DesktopPaletteScope()
    {
        m_dark.reset();
        QApplication::setPalette(m_before);
    }
    DesktopPaletteScope(const DesktopPaletteScope&) = delete;
    DesktopPaletteScope& operator=(const DesktopPaletteScope&) = delete;

private:
    QPalette m_before;
    std::unique_ptr<DarkPaletteScope> m_dark;
};
