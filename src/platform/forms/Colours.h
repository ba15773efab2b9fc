#pragma once
// Colours that read on each other: a window that sets a background sets the text
// colour with it, whatever palette the desktop has (a dark one included).

#include <QColor>

class QWidget;

// The contrast ratio of two colours, 1 (the same) to 21 (black on white), as the
// accessibility guidelines measure it.
double ContrastRatio(const QColor& a, const QColor& b);
// The text colour for the background: the preferred one (a palette's) where it
// reads on it, else black or white, whichever reads better.
QColor ReadableTextOn(const QColor& background, const QColor& preferred);
// True for a background of a dark palette (its text is light).
bool IsDarkColour(const QColor& colour);
// A box or dialog that speaks for a window draws the text of its labels with the
// palette its background comes from: a style sheet the owning window sets for its
// own controls cascades to the windows it owns, and its ink would land on the
// palette's background (dark on dark, or light on light).
void DrawWithPaletteColours(QWidget* window);
