#pragma once

#include "Quorvel/importer/PackScan.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// The import sheet's own words: the fixed texts of every stage and the ones
// made from counts, sizes and names.
class ImportSheetTexts {
public:
    // Header of every stage.
    static QString title();
    static QString subtitle();

    // The choose stage's rows of what can be imported.
    struct ChooseRow {
        QString symbol;
        QString title;
        QString detail;
    };
    static const QList<ChooseRow> &chooseRows();
    static QString webWidgetsNote();
    static QString choosePack();
    static QString choosePackHelp();
    static QString chooseFolder();
    static QString chooseFolderHelp();
    static QString chooseAnother();
    static QString cancel();
    // The file and folder dialogs' title and their accept button.
    static QString chooserMessage();
    static QString chooserPrompt();
    static QString chooserFilter();

    static QString reading();
    static QString starting();
    static QString importingNote();

    // Review stage.
    static QString formatLabel(PackScan::Format format);
    static QString selectAll();
    static QString selectNone();
    static QString makeTitle();
    static QString makeEach();
    static QString makeCombined();
    static QString makeHelp();
    static QString canvasTitle();
    static QString canvasHelp();
    // "1920 × 1080"
    static QString canvasChoice(const QSizeF &size);
    static QString webcamToggle();
    static QString webcamHelp();
    static QString leftOutHeading();
    // "• " followed by the text.
    static QString bulleted(const QString &text);
    // The "Left out" block shows at most this many notes, each cut to this
    // many characters, then "and N more" (readers give far fewer, and
    // shorter).
    static constexpr qsizetype shownNotes = 40;
    static constexpr qsizetype noteLength = 2'000;
    static QString moreNotes(qsizetype count);
    static QString folderTip();
    static QString importButtonTitle(int count);

    // Done stage.
    static QString doneTitle(int templates);
    // Absent for no converted video.
    static std::optional<QString> convertedLine(int videos);
    // Absent without installed fonts.
    static std::optional<QString> fontsLine(const QStringList &fonts);
    static QString problemsHeading();
    // The distinct texts in code-point order, the first six, bulleted.
    static QStringList problemLines(const QStringList &problems);
    static constexpr int shownProblems = 6;
    // The one-template hint below two templates, else the folder hint.
    static QString doneHint(int templates, const QString &folderName);
    static QString done();
};

} // namespace quorvel
