#pragma once

class QPainter;
class QStyleOption;

namespace quorvel {

// Text fields: a rounded field of the base colour with a hairline edge,
// and the accent ring while they have the focus.
class FieldLook {
public:
    static constexpr double cornerRadius = 6;
    // Between the field's edge and its text, beyond the frame.
    static constexpr int textInset = 3;

    static void paint(QPainter &painter, const QStyleOption &option);
};

} // namespace quorvel
