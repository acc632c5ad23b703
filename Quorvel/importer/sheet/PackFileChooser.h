#pragma once

#include "Quorvel/importer/ImportSheetServices.h"

#include <QString>

#include <optional>

class QWidget;

namespace quorvel {

// The open dialogs of the import sheet: one for pack files (.zip, .overlay,
// .json) and one for a pack's folder, each modal over the sheet.
class PackFileChooser {
public:
    static std::optional<QString> choose(QWidget *parent, ImportSheetServices::Choice choice);
};

} // namespace quorvel
