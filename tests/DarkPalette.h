#pragma once
// A dark desktop palette (the colours of Breeze Dark, as a KDE desktop hands them to
// Qt) set for the application while the object lives; the palette before comes back.

#include <QApplication>
#include <QPalette>

class DarkPaletteScope {
public:
    DarkPaletteScope() : m_before(QApplication::palette())
    {
        QPalette p;
        const struct {
            QPalette::ColorRole role;
            QColor colour;
        } roles[] = {
            {QPalette::Window, QColor(0x2a, 0x2e, 0x32)},      {QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc)},
            {QPalette::Base, QColor(0x1b, 0x1e, 0x20)},        {QPalette::AlternateBase, QColor(0x23, 0x26, 0x29)},
            {QPalette::Text, QColor(0xfc, 0xfc, 0xfc)},        {QPalette::Button, QColor(0x31, 0x36, 0x3b)},
            {QPalette::ButtonText, QColor(0xfc, 0xfc, 0xfc)},  {QPalette::Highlight, QColor(0x3d, 0xae, 0xe9)},
            {QPalette::HighlightedText, QColor(0xfc, 0xfc, 0xfc)}, {QPalette::Link, QColor(0x1d, 0x99, 0xf3)},
            {QPalette::ToolTipBase, QColor(0x31, 0x36, 0x3b)}, {QPalette::ToolTipText, QColor(0xfc, 0xfc, 0xfc)},
            {QPalette::Mid, QColor(0x40, 0x45, 0x4a)},         {QPalette::PlaceholderText, QColor(0xa1, 0xa9, 0xb1)},
        };
        for (const auto& r : roles)
            p.setColor(r.role, r.colour);
        QApplication::setPalette(p);
    }
    ~DarkPaletteScope() { QApplication::setPalette(m_before); }
    DarkPaletteScope(const DarkPaletteScope&) = delete;
    DarkPaletteScope& operator=(const DarkPaletteScope&) = delete;

private:
    QPalette m_before;
};
