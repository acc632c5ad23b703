/*
 * Shows a CameraPickerList in a combo box and turns the user's choice back into a camera id.
 * setList() keeps rows and m_list.items in step, one row per item, which the index lookup relies
 * on.
 */
#include "Quorvel/menubar/CameraPicker.h"

#include "Quorvel/controls/PlainText.h"
#include "Quorvel/menubar/PanelTexts.h"

#include <QSignalBlocker>

namespace quorvel {

CameraPicker::CameraPicker(QWidget *parent) : QComboBox(parent)
{
    setAccessibleName(PanelTexts::cameraPickerTitle());
    setToolTip(PlainText::toolTip(PanelTexts::cameraPickerToolTip()));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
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
    // Keeps the combo box's own signals quiet while rows and selection change.
    const QSignalBlocker blocker(this);
    if (list.items != m_list.items || count() != list.items.size()) {
        clear();
        for (const CameraPickerItem &item : list.items) {
            // A separator takes up a row too, so later indexes still match the items.
            if (item.kind == CameraPickerItem::Kind::divider)
                insertSeparator(count());
            else
                addItem(item.text, item.value);
        }
    }
    m_list = list;
    // An index of -1 leaves nothing selected.
    setCurrentIndex(list.selectedIndex);
}

} // namespace quorvel
