#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QScrollArea;
class QVBoxLayout;

namespace quorvel {

class AdaptiveRow;
class ElidedLabel;
class GlassButton;
class GlassMenuButton;
class ImportSheetModel;
class PackEntryRow;

// The review stage: the pack that was read, its scenes or loose files to
// tick, the options that fit the kind of pack, what the readers left out,
// and the buttons that import, choose another pack or close the sheet. Shows
// the model's state and forwards what the user does to it.
class ImportReviewPage : public QWidget {
    Q_OBJECT
public:
    explicit ImportReviewPage(ImportSheetModel &model, QWidget *parent = nullptr);

    // The model's pack changed: rows and notes are made again when they differ.
    void showScan();
    // The model's options changed: ticks, pickers, the toggle and the button.
    void showOptions();

    QList<PackEntryRow *> rows() const { return m_rows; }
    // The list with its rounded ground, as tall as its rows within its bounds.
    QWidget *list() const { return m_listBackdrop; }
    GlassButton *selectAllButton() const { return m_selectAll; }
    GlassButton *selectNoneButton() const { return m_selectNone; }
    AdaptiveRow *makeRow() const { return m_makeRow; }
    QComboBox *makePicker() const { return m_makePicker; }
    AdaptiveRow *canvasRow() const { return m_canvasRow; }
    QComboBox *canvasPicker() const { return m_canvasPicker; }
    QCheckBox *webcamToggle() const { return m_webcam; }
    QWidget *leftOut() const { return m_leftOut; }
    // The bulleted note lines and the tip shown under "Left out".
    QStringList leftOutTexts() const;
    GlassMenuButton *chooseAnotherButton() const { return m_chooseAnother; }
    GlassButton *cancelButton() const { return m_cancel; }
    GlassButton *importButton() const { return m_import; }
    QString packName() const;
    QString formatLabel() const;

    static constexpr int minimumListHeight = 120;
    static constexpr int maximumListHeight = 220;

private:
    void fitList();

    ImportSheetModel &m_model;
    // What the rows and notes were made from.
    QStringList m_shownKey;

    ElidedLabel *m_name;
    ElidedLabel *m_format;
    QWidget *m_listBackdrop;
    QScrollArea *m_scroll;
    QVBoxLayout *m_rowsBox;
    QList<PackEntryRow *> m_rows;
    GlassButton *m_selectAll;
    GlassButton *m_selectNone;
    AdaptiveRow *m_makeRow;
    QComboBox *m_makePicker;
    AdaptiveRow *m_canvasRow;
    QComboBox *m_canvasPicker;
    QCheckBox *m_webcam;
    QWidget *m_leftOut;
    QVBoxLayout *m_leftOutBox;
    GlassMenuButton *m_chooseAnother;
    GlassButton *m_cancel;
    GlassButton *m_import;
};

} // namespace quorvel
