#include "Quorvel/menubar/CameraPicker.h"

#include "Quorvel/controls/PlainText.h"
#include "Quorvel/menubar/PanelTexts.h"

#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>

namespace quorvel {

namespace {
constexpr int largeHeight = 28;
}

CameraPicker::CameraPicker(QWidget *parent) : QComboBox(parent)
{
    setAccessibleName(PanelTexts::cameraPickerTitle());
    setToolTip(PlainText::toolTip(PanelTexts::cameraPickerToolTip()));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    // The large control size, as tall as the symbol buttons beside it.
    setMinimumHeight(largeHeight);
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index < 0 || index >= m_list.items.size())
            return;
        const CameraPickerItem &item = m_list.items.at(index);
        if (item.kind != CameraPickerItem::Kind::divider)
            emit cameraChosen(item.value);
    });
}

void CameraPicker::setList(const CameraPickerList &list)
{
    const QSignalBlocker blocker(this);
    if (list.items != m_list.items || count() != list.items.size()) {
        clear();
        for (const CameraPickerItem &item : list.items) {
            if (item.kind == CameraPickerItem::Kind::divider)
                insertSeparator(count());
            else
                addItem(item.text, item.value);
        }
    }
    m_list = list;
    setCurrentIndex(list.selectedIndex);
}

void CameraPicker::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    option.currentText = option.fontMetrics.elidedText(option.currentText, Qt::ElideRight, field.width());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void CameraPicker::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}

} // namespace quorvel
