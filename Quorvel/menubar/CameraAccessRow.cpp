/*
 * Lays out a warning symbol and a wrapping text side by side in a rounded glass frame; the content
 * is fixed at construction.
 */
#include "Quorvel/menubar/CameraAccessRow.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/SymbolView.h"
#include "Quorvel/menubar/PanelMetrics.h"
#include "Quorvel/menubar/PanelTexts.h"

#include <QBoxLayout>

namespace quorvel {

namespace {
constexpr int padding = 10;
}

CameraAccessRow::CameraAccessRow(QWidget *parent)
    : GlassFrame(Shape::roundedRect, PanelMetrics::rowCornerRadius, parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(10);
    row->addWidget(new SymbolView(QStringLiteral("video.slash.fill"), UiColorRole::orange), 0, Qt::AlignVCenter);
    auto *text = new ElidedLabel(PanelTexts::cameraAccessOff());
    text->setTextStyle(UiTextStyle::caption);
    // Every line: it says what to do.
    text->setMaximumLines(6);
    // Only the text has a stretch factor, so it takes the width the symbol leaves. Adding the
    // widgets to the layout also makes this row their parent.
    row->addWidget(text, 1, Qt::AlignVCenter);
}

} // namespace quorvel
