/*
 * Supplies the wording of the import sheet, from choosing a pack to the summary at the end. Most
 * functions return a fixed sentence; the others fit one to a count, a size, a format or a list
 * handed in. They read nothing from the model, so they can be called in any order. A line that may
 * have nothing to say comes back as an absent optional, and the list rows share one bullet helper.
 */
#include "Quorvel/importer/ImportSheetTexts.h"

#include "Quorvel/importer/CodePointOrder.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace quorvel {

QString ImportSheetTexts::title()
{
    return QStringLiteral("Import Overlay Pack");
}

QString ImportSheetTexts::subtitle()
{
    return QStringLiteral("Bring in overlays made for OBS Studio, Streamlabs, Twitch or YouTube. Each scene becomes a "
                          "template you can edit.");
}

const QList<ImportSheetTexts::ChooseRow> &ImportSheetTexts::chooseRows()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The strings fill each row by position, so their order has to follow the members of
    // ChooseRow.
    static const QList<ChooseRow> rows{
        {QStringLiteral("folder"), QStringLiteral("A pack's folder or .zip"),
         QStringLiteral("Best choice – Quorvel finds the scene files, images, videos and fonts inside.")},
        {QStringLiteral("square.stack.3d.up"), QStringLiteral("OBS Studio scene collection (.json)"),
         QStringLiteral("Scenes, images, videos, text, colours and the webcam position.")},
        {QStringLiteral("square.and.arrow.down.on.square"), QStringLiteral("Streamlabs overlay (.overlay)"),
         QStringLiteral("Scenes and every file they use, packed in one file.")},
        {QStringLiteral("photo.on.rectangle"), QStringLiteral("A folder of PNG, GIF, WebM or MOV files"),
         QStringLiteral("Each file you pick becomes its own template.")},
    };
    return rows;
}

QString ImportSheetTexts::webWidgetsNote()
{
    return QStringLiteral("Web-page widgets such as alerts and chat can't be shown on a webcam, so they're left out.");
}

QString ImportSheetTexts::choosePack()
{
    return QStringLiteral("Choose Pack…");
}

QString ImportSheetTexts::choosePackHelp()
{
    return QStringLiteral("Pick a .zip, .json or .overlay file");
}

QString ImportSheetTexts::chooseFolder()
{
    return QStringLiteral("Choose Folder…");
}

QString ImportSheetTexts::chooseFolderHelp()
{
    return QStringLiteral("Pick a pack's folder");
}

QString ImportSheetTexts::chooseAnother()
{
    return QStringLiteral("Choose Another…");
}

QString ImportSheetTexts::cancel()
{
    return QStringLiteral("Cancel");
}

QString ImportSheetTexts::chooserMessage()
{
    return QStringLiteral(
        "Choose an overlay pack: its folder, a .zip, an OBS scene collection (.json) or a Streamlabs .overlay");
}

QString ImportSheetTexts::chooserPrompt()
{
    return QStringLiteral("Choose");
}

QString ImportSheetTexts::chooserFilter()
{
    // Qt reads the patterns between the parentheses, separated by spaces, and shows the words
    // before them as the filter's name. The extensions have to agree with those named in
    // chooserMessage and choosePackHelp.
    return QStringLiteral("Overlay packs (*.zip *.overlay *.json)");
}

QString ImportSheetTexts::reading()
{
    return QStringLiteral("Reading the pack…");
}

QString ImportSheetTexts::starting()
{
    return QStringLiteral("Starting…");
}

QString ImportSheetTexts::importingNote()
{
    return QStringLiteral("WebM videos are converted so Quorvel can play them with their transparency. Large packs "
                          "can take a minute.");
}

QString ImportSheetTexts::formatLabel(PackScan::Format format)
{
    // There is no default case, so compilers that check enum switches can point out a format added
    // later. Files leaves the switch and takes the return below, which also gives the function a
    // result for a value outside the enum.
    switch (format) {
    case PackScan::Format::obs:
        return QStringLiteral("OBS Studio scene collection");
    case PackScan::Format::streamlabs:
        return QStringLiteral("Streamlabs overlay");
    case PackScan::Format::files:
        break;
    }
    return QStringLiteral("Overlay files");
}

QString ImportSheetTexts::selectAll()
{
    return QStringLiteral("Select All");
}

QString ImportSheetTexts::selectNone()
{
    return QStringLiteral("Select None");
}

QString ImportSheetTexts::makeTitle()
{
    return QStringLiteral("Make");
}

QString ImportSheetTexts::makeEach()
{
    return QStringLiteral("One template for each file");
}

QString ImportSheetTexts::makeCombined()
{
    return QStringLiteral("One template with every file as a layer");
}

QString ImportSheetTexts::makeHelp()
{
    return QStringLiteral("One template lets you use several pieces together – switch each layer on or off with its "
                          "eye button. Full-frame pictures start hidden apart from one.");
}

QString ImportSheetTexts::canvasTitle()
{
    return QStringLiteral("The pack was made for");
}

QString ImportSheetTexts::canvasHelp()
{
    return QStringLiteral("OBS doesn't save its canvas size. Most packs are 1920 × 1080; pick another size if the "
                          "layout looks too big or small.");
}

QString ImportSheetTexts::canvasChoice(const QSizeF &size)
{
    // Rounds to the nearest whole number and prints it as an integer, so neither decimals nor an
    // exponent can appear: 1919.6 by 1080 reads "1920 × 1080".
    const auto whole = [](double value) { return QString::number(static_cast<qlonglong>(std::llround(value))); };
    return whole(size.width()) + QStringLiteral(" × ") + whole(size.height());
}

QString ImportSheetTexts::webcamToggle()
{
    return QStringLiteral("Make the webcam fill the picture");
}

QString ImportSheetTexts::webcamHelp()
{
    return QStringLiteral("Stream layouts put the webcam in a small box. On a call your webcam is the whole picture, "
                          "so this scales each layout until its webcam box fills the frame. Turn it off to keep the "
                          "original layout with a small webcam.");
}

QString ImportSheetTexts::leftOutHeading()
{
    return QStringLiteral("Left out");
}

QString ImportSheetTexts::bulleted(const QString &text)
{
    // Notes and problems both get their bullet here, which keeps the two lists looking alike.
    return QStringLiteral("• ") + text;
}

QString ImportSheetTexts::moreNotes(qsizetype count)
{
    return QStringLiteral("and %1 more").arg(QString::number(count));
}

QString ImportSheetTexts::folderTip()
{
    return QStringLiteral("Tip: choose the pack's whole folder instead of the .json file, so Quorvel can find its "
                          "images and videos.");
}

QString ImportSheetTexts::importButtonTitle(int count)
{
    // Only 1 takes the singular. Zero gives "Import 0 Templates", a title that goes with canImport
    // being false.
    if (count == 1)
        return QStringLiteral("Import 1 Template");
    return QStringLiteral("Import ") + QString::number(count) + QStringLiteral(" Templates");
}

QString ImportSheetTexts::doneTitle(int templates)
{
    // Zero gets a sentence of its own instead of a count; from two up the plural is used, as in
    // "Imported 3 templates".
    if (templates == 0)
        return QStringLiteral("Nothing was imported");
    if (templates == 1)
        return QStringLiteral("Imported 1 template");
    return QStringLiteral("Imported %1 templates").arg(templates);
}

std::optional<QString> ImportSheetTexts::convertedLine(int videos)
{
    // Zero or less gives no line at all, so the summary never speaks of 0 videos.
    if (videos < 1)
        return std::nullopt;
    if (videos == 1)
        return QStringLiteral("1 WebM video was converted.");
    return QStringLiteral("%1 WebM videos were converted.").arg(videos);
}

std::optional<QString> ImportSheetTexts::fontsLine(const QStringList &fonts)
{
    // An empty list gives no line, which avoids a sentence that ends at its colon. Otherwise the
    // names keep the order they came in.
    if (fonts.isEmpty())
        return std::nullopt;
    return QStringLiteral("Fonts from the pack are now available in Quorvel: ") + fonts.join(QStringLiteral(", "));
}

QString ImportSheetTexts::problemsHeading()
{
    return QStringLiteral("Some files couldn't be imported");
}

QStringList ImportSheetTexts::problemLines(const QStringList &problems)
{
    // Passing through a set drops repeats, so a problem reported for several items takes one row:
    // "b", "a", "b" becomes "a", "b" once sorted.
    QStringList distinct = QSet<QString>(problems.cbegin(), problems.cend()).values();
    // A QSet has no fixed order. Sorting before the cut below makes both the order and the choice
    // of rows the same each time for the same problems.
    std::sort(distinct.begin(), distinct.end(), [](const QString &a, const QString &b) { return codePointLess(a, b); });
    QStringList lines;
    // first() must not be asked for more entries than the list holds, so the limit is the smaller
    // of the two numbers. With two problems and a larger shownProblems, both are written. Unlike
    // the notes, no row tells how many were dropped.
    for (const QString &problem : std::as_const(distinct).first(std::min<qsizetype>(distinct.size(), shownProblems)))
        lines << bulleted(problem);
    return lines;
}

QString ImportSheetTexts::doneHint(int templates, const QString &folderName)
{
    // The folder is named only from two templates up; below that folderName is ignored.
    if (templates < 2)
        return QStringLiteral("It's in My Templates. Give it a shortcut, then edit the text to make it yours.");
    // The name is joined on rather than put in through arg(), so a folder name holding "%1" is
    // shown as it is.
    return QStringLiteral("They're in the “") + folderName
        + QStringLiteral("” folder in the sidebar. To use pieces from several scenes together, right-click the folder "
                         "and choose Combine into One Template, or copy layers between templates with Ctrl+C and "
                         "Ctrl+V.");
}

QString ImportSheetTexts::done()
{
    return QStringLiteral("Done");
}

} // namespace quorvel
