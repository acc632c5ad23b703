#pragma once

#include "Quorvel/editor/MediaPanels.h"

namespace quorvel {

// The media panels as the desktop's file dialogs and a warning box, over
// the window the user works in.
class FileDialogPanels final : public MediaPanels {
public:
    static FileDialogPanels &instance();

    std::optional<QString> pickVideoURL() override;
    QStringList pickImageURLs(bool allowsMultiple) override;
    QStringList pickMediaURLs(bool allowsMultiple) override;
    void showError(const QString &message) override;
};

} // namespace quorvel
