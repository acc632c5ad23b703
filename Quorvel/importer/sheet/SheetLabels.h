#pragma once

#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/controls/UiColors.h"

#include <QFont>
#include <QString>

#include <optional>

class QBoxLayout;
class QWidget;

namespace quorvel {

class ElidedLabel;

// The import sheet's text, always plain: one line cut at the end, or wrapped
// onto as many lines as it needs.
class SheetLabels {
public:
    static ElidedLabel *line(const QString &text, UiTextStyle style, UiColorRole role = UiColorRole::primaryLabel,
                             std::optional<QFont::Weight> weight = std::nullopt);
    static ElidedLabel *wrapped(const QString &text, UiTextStyle style, UiColorRole role = UiColorRole::primaryLabel,
                                std::optional<QFont::Weight> weight = std::nullopt);
    // A symbol and wrapped text beside it in one colour (the orange warning,
    // the done stage's title).
    static QWidget *symbolLabel(const QString &symbol, const QString &text, UiTextStyle style, UiColorRole role,
                                std::optional<QFont::Weight> weight = std::nullopt);
    // Removes and deletes every widget and layout inside a layout.
    static void clear(QBoxLayout *layout);
};

} // namespace quorvel
