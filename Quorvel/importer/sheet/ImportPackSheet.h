#pragma once

#include <QDialog>
#include <QPointer>

class QMimeData;

namespace quorvel {

class ImportChoosePage;
class ImportDonePage;
class ImportProgressPage;
class ImportReadingPage;
class ImportReviewPage;
class ImportSheetModel;

// The window-modal sheet through which an overlay pack becomes templates: a
// header, then one page per stage of its model. The model is not the
// sheet's: it outlives a sheet closed while a run goes on. Closing the sheet
// tells the model so. A folder, or a .zip, .overlay or .json file, dropped
// on it in the choose or review stage is read as if chosen.
class ImportPackSheet : public QDialog {
    Q_OBJECT
public:
    explicit ImportPackSheet(ImportSheetModel &model, QWidget *parent = nullptr);
    ~ImportPackSheet() override;

    ImportSheetModel *model() const { return m_model; }
    // The page of the model's stage.
    QWidget *currentPage() const;

    ImportChoosePage *choosePage() const { return m_choose; }
    ImportReadingPage *readingPage() const { return m_reading; }
    ImportReviewPage *reviewPage() const { return m_review; }
    ImportProgressPage *progressPage() const { return m_progress; }
    ImportDonePage *donePage() const { return m_done; }

    void done(int result) override;

    static constexpr int sheetWidth = 560;
    static constexpr int minimumSheetHeight = 320;
    static constexpr int padding = 22;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showStage();
    // The sheet is as tall as its content at its width, at least its minimum.
    void fitToContent();
    bool acceptsDrop(const QMimeData *data) const;

    QPointer<ImportSheetModel> m_model;
    ImportChoosePage *m_choose;
    ImportReadingPage *m_reading;
    ImportReviewPage *m_review;
    ImportProgressPage *m_progress;
    ImportDonePage *m_done;
};

} // namespace quorvel
