#pragma once

#include "Quorvel/menubar/CameraPickerItems.h"

#include <QComboBox>

namespace quorvel {

// The pop-up of cameras. Filling it never writes the selection: only a
// choice of the user (`activated`) is reported, with the chosen entry's
// value. Shared with the settings window.
class CameraPicker : public QComboBox {
    Q_OBJECT
public:
    explicit CameraPicker(QWidget *parent = nullptr);

    // Refills only when the entries differ, so an open list is left alone
    // when just the selection moves.
    void setList(const CameraPickerList &list);
    const CameraPickerList &list() const { return m_list; }

signals:
    void cameraChosen(const QString &cameraID);

private:
    CameraPickerList m_list;
};

} // namespace quorvel
