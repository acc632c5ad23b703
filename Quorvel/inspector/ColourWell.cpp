/*
 * Draws a clickable colour swatch and runs the one colour dialog that the swatches share. A click
 * makes the well the dialog's owner and loads its colour; from then on each colour change in the
 * dialog goes to the current owner, which repaints and emits colorPicked. setColor() emits
 * nothing, so showing a stored value cannot be mistaken for a pick.
 */
#include "Quorvel/inspector/ColourWell.h"

#include "Quorvel/controls/Checkerboard.h"
#include "Quorvel/controls/UiColors.h"

#include <QColorDialog>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSignalBlocker>

namespace quorvel {

namespace {

constexpr double cornerRadius = 5;
constexpr double checkerSquare = 5;

// Both pointers turn null by themselves when their object is destroyed. That matters because the
// dialog is a child of a window and goes with it, and a well can go while the dialog lives on.
struct SharedDialog {
    QPointer<QColorDialog> dialog;
    QPointer<ColourWell> owner;
};

SharedDialog &shared()
{
    static SharedDialog state;
    return state;
}

} // namespace

ColourWell::ColourWell(bool supportsOpacity, QWidget *parent) : QAbstractButton(parent), m_opacity(supportsOpacity)
{
    setFocusPolicy(Qt::ClickFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &ColourWell::openDialog);
}

ColourWell::~ColourWell()
{
    // The owner pointer still names this well here, as QPointer is cleared later, in the base
    // class destructors. Another well's dialog is left open.
    SharedDialog &state = shared();
    if (state.owner == this && state.dialog)
        state.dialog->hide();
}

void ColourWell::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

bool ColourWell::ownsDialog() const
{
    const SharedDialog &state = shared();
    return state.owner == this && state.dialog && state.dialog->isVisible();
}

QColorDialog *ColourWell::dialog()
{
    return shared().dialog;
}

void ColourWell::openDialog()
{
    SharedDialog &state = shared();
    QWidget *host = window();
    // A dialog belonging to another window is replaced, not moved. Its deletion waits for the
    // event loop, so the pointer is cleared at once to let the next step make a new one.
    if (state.dialog && state.dialog->parentWidget() != host) {
        state.dialog->hide();
        state.dialog->deleteLater();
        state.dialog = nullptr;
    }
    if (!state.dialog) {
        auto *dialog = new QColorDialog(host);
        dialog->setWindowFlag(Qt::Tool);
        dialog->setOption(QColorDialog::DontUseNativeDialog);
        dialog->setOption(QColorDialog::NoButtons);
        // The dialog is its own context object, so this one connection lasts as long as the dialog
        // does, and the owner is looked up anew at each change.
        connect(dialog, &QColorDialog::currentColorChanged, dialog, [](const QColor &color) {
            // Only the well that opened it last hears it; none once it is gone.
            if (ColourWell *owner = shared().owner) {
                QColor picked = color;
                // A well without opacity picks solid colours.
                if (!owner->supportsOpacity())
                    picked.setAlphaF(1);
                owner->setColor(picked);
                emit owner->colorPicked(picked);
            }
        });
        state.dialog = dialog;
    }
    state.owner = this;
    {
        // Loading the colour would emit currentColorChanged, and the new owner would report its
        // own value as a pick. The blocker covers the option and the colour, and ends before the
        // dialog is shown.
        const QSignalBlocker blocker(state.dialog.data());
        state.dialog->setOption(QColorDialog::ShowAlphaChannel, m_opacity);
        state.dialog->setCurrentColor(m_color);
    }
    state.dialog->show();
    state.dialog->raise();
    state.dialog->activateWindow();
}

QSize ColourWell::sizeHint() const
{
    return swatchSize;
}

void ColourWell::paintEvent(QPaintEvent *)
{
    const UiPalette &palette = UiColors::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double hairline = 1.0 / std::max(1.0, devicePixelRatioF());
    // At the hinted 44 by 22 size the swatch is 42 by 20, which leaves room for the half of the
    // outline that falls outside the shape.
    const QRectF swatch = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(swatch, cornerRadius, cornerRadius);
    // The clip rounds off the fill's corners. It is undone before the outline is drawn, or the
    // outer half of that line would be cut away.
    painter.save();
    painter.setClipPath(shape);
    if (m_color.alphaF() < 1)
        Checkerboard::paint(painter, swatch, checkerSquare);
    painter.fillRect(swatch, m_color);
    painter.restore();
    painter.setPen(QPen(isDown() ? palette.secondaryLabel : palette.separator, std::max(hairline, 1.0)));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    if (hasFocus()) {
        painter.setPen(QPen(UiColors::withOpacity(palette.accent, 0.5), 2));
        painter.drawRoundedRect(swatch.adjusted(-0.5, -0.5, 0.5, 0.5), cornerRadius + 0.5, cornerRadius + 0.5);
    }
}

} // namespace quorvel
