#pragma once

#include <QString>

#include <cstdint>

namespace quorvel {

// Draws the card shown while the application sends no frames: a dark
// gradient, a camera glyph, the product name and one line of message, into
// BGRA premultiplied memory (rows top-down). False when nothing was drawn.
bool makePlaceholderCard(std::uint8_t *pixels, int width, int height, int stride, const QString &message);

// The family the cards use for the system interface font.
QString placeholderCardFontFamily();

} // namespace quorvel
