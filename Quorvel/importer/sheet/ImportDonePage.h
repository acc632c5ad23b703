#pragma once

#include "Quorvel/importer/ImportSheetModel.h"

#include <QWidget>

class QVBoxLayout;

namespace quorvel {

class GlassButton;

// The done stage: how many templates were made, converted videos, installed
// fonts, the files that failed, where the templates are, and Done.
class ImportDonePage : public QWidget {
    Q_OBJECT
public:
    explicit ImportDonePage(QWidget *parent = nullptr);

    void showSummary(const ImportSheetModel::DoneSummary &summary);
    // Every text shown, in order.
    QStringList texts() const;

    GlassButton *doneButton() const { return m_done; }

private:
    QVBoxLayout *m_lines;
    GlassButton *m_done;
};

} // namespace quorvel
