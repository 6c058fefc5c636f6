/*
 * Keeps the fixed font sizes and colours for rich text and tells whether a value is among them.
 * The checks search the same lists that callers get, and the spans point to static storage, so
 * they stay valid after the call.
 */
#include "framework/RichTextFormat.h"

#include "framework/FrameworkTexts.h"

#include <algorithm>
#include <array>

namespace telvaran {

namespace {

constexpr std::array<int, 16> kFontSizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

std::array<TBasicColour, 16> makeBasicColours() {
    namespace ft = framework_texts;
    return {{{QColor(0, 0, 0), ft::ColourBlack()},
             {QColor(128, 0, 0), ft::ColourMaroon()},
             {QColor(0, 128, 0), ft::ColourGreen()},
             {QColor(128, 128, 0), ft::ColourOlive()},
             {QColor(0, 0, 128), ft::ColourNavy()},
             {QColor(128, 0, 128), ft::ColourPurple()},
             {QColor(0, 128, 128), ft::ColourTeal()},
             {QColor(128, 128, 128), ft::ColourGrey()},
             {QColor(192, 192, 192), ft::ColourSilver()},
             {QColor(255, 0, 0), ft::ColourRed()},
             {QColor(0, 255, 0), ft::ColourLime()},
             {QColor(255, 255, 0), ft::ColourYellow()},
             {QColor(0, 0, 255), ft::ColourBlue()},
             {QColor(255, 0, 255), ft::ColourFuchsia()},
             {QColor(0, 255, 255), ft::ColourAqua()},
             {QColor(255, 255, 255), ft::ColourWhite()}}};
}

} // namespace

std::span<const int> FontSizes() {
    return kFontSizes;
}

bool IsFontSize(int Points) {
    return std::ranges::find(kFontSizes, Points) != kFontSizes.end();
}

std::span<const TBasicColour> BasicColours() {
    // Built on the first call and then kept, so the captions stay as they were at that moment.
    static const auto colours = makeBasicColours();
    return colours;
}

// All three tests are needed. An invalid QColor reads as opaque black and would pass for the basic
// black, and rgb() leaves out the alpha value, so that has to be compared separately.
bool IsBasicColour(const QColor& Colour) {
    // Opaque only: a half-transparent red is not the basic red.
    return Colour.isValid() && Colour.alpha() == 255 &&
           std::ranges::any_of(BasicColours(), [&](const TBasicColour& basic) { return basic.Colour.rgb() == Colour.rgb(); });
}

} // namespace telvaran
