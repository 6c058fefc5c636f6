#pragma once

#include <QColor>
#include <QString>

#include <span>

namespace telvaran {

// The font sizes a rich-text editor offers and accepts: 8, 9, 10, 11, 12, 14, ... 36, 48, 72.
std::span<const int> FontSizes();
bool IsFontSize(int Points);

// The 16 basic colours (black, maroon, green, olive, navy, purple, teal, grey, silver, red, lime,
// yellow, blue, fuchsia, aqua, white), the only ones a rich-text editor applies.
struct TBasicColour {
    QColor Colour;
    QString Caption; // Turkish name, as the colour box shows it
};
std::span<const TBasicColour> BasicColours();
bool IsBasicColour(const QColor& Colour);

} // namespace telvaran
