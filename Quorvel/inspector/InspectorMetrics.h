#pragma once

namespace quorvel {

// The measures of the inspector column's grouped form, in logical pixels.
struct InspectorMetrics {
    // Around the form inside the column, and between its sections.
    static constexpr int columnPaddingX = 12;
    static constexpr int columnPaddingY = 14;
    static constexpr int sectionSpacing = 18;
    // Between a section's header and its card, and its card and footer.
    static constexpr int headerGap = 5;
    static constexpr int footerGap = 5;
    // The section's header and footer line up with the rows' text.
    static constexpr int headerInsetX = 4;
    static constexpr double cardCornerRadius = 9;
    static constexpr int rowPaddingX = 10;
    // Half the room between two rows; a separator runs in its middle.
    static constexpr int rowPaddingY = 6;
    // Between a row's title and its control.
    static constexpr int labelGap = 8;
};

} // namespace quorvel
