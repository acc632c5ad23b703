// The review stage's side of the import sheet's model: what is ticked, which
// pickers show, and the "Left out" block.

#include "Quorvel/importer/ImportSheetModel.h"
#include "Quorvel/importer/ImportSheetTexts.h"
#include "Quorvel/importer/PackNames.h"

#include <algorithm>

namespace quorvel {

// Gives back nothing while no pack has been read. The picker checks below lean on this: an empty
// optional compares unequal to each format, so they answer false without testing for a scan
// themselves.
std::optional<PackScan::Format> ImportSheetModel::format() const
{
    if (!m_scan)
        return std::nullopt;
    return m_scan->format;
}

void ImportSheetModel::setSceneChosen(const QUuid &id, bool chosen)
{
    // The change is made on a copy and handed over whole, so setOptions stays the one way the
    // review's edits reach m_options.
    ImportOptions options = m_options;
    if (chosen)
        options.sceneIDs.insert(id);
    else
        options.sceneIDs.remove(id);
    setOptions(options);
}

void ImportSheetModel::setFileChosen(const QString &path, bool chosen)
{
    ImportOptions options = m_options;
    if (chosen)
        options.fileURLs.insert(path);
    else
        options.fileURLs.remove(path);
    setOptions(options);
}

// Rebuilds only the set that belongs to the pack's format and leaves the other as it was. With
// scenes A and B, true gives {A, B} and false gives the empty set.
void ImportSheetModel::selectAll(bool all)
{
    if (!m_scan)
        return;
    ImportOptions options = m_options;
    if (m_scan->format == PackScan::Format::files) {
        options.fileURLs
            = all ? QSet<QString>(m_scan->looseFiles.cbegin(), m_scan->looseFiles.cend()) : QSet<QString>();
    } else {
        // Cleared for both answers, so ids that are not in this scan can't survive a Select All.
        options.sceneIDs.clear();
        if (all) {
            for (const PackScene &scene : std::as_const(m_scan->scenes))
                options.sceneIDs.insert(scene.id);
        }
    }
    setOptions(options);
}

// Must split on the format the same way as selectAll, or the button's count would describe the
// wrong set. Without a scan the scene ids are counted.
int ImportSheetModel::selectedCount() const
{
    if (m_scan && m_scan->format == PackScan::Format::files)
        return static_cast<int>(m_options.fileURLs.size());
    return static_cast<int>(m_options.sceneIDs.size());
}

QString ImportSheetModel::importButtonTitle() const
{
    return ImportSheetTexts::importButtonTitle(selectedCount());
}

bool ImportSheetModel::canImport() const
{
    return m_stage == Stage::review && selectedCount() > 0;
}

bool ImportSheetModel::showsMakePicker() const
{
    return format() == PackScan::Format::files;
}

bool ImportSheetModel::showsCanvasPicker() const
{
    return format() == PackScan::Format::obs;
}

int ImportSheetModel::canvasIndex() const
{
    const QList<QSizeF> &sizes = standardCanvasSizes();
    for (int index = 0; index < sizes.size(); ++index) {
        // Exact comparison of doubles is enough for a size set by chooseCanvas, which copies it
        // from this same list.
        if (sizes[index].width() == m_options.canvas.width() && sizes[index].height() == m_options.canvas.height())
            return index;
    }
    return 1;
}

void ImportSheetModel::chooseCanvas(int index)
{
    const QList<QSizeF> &sizes = standardCanvasSizes();
    // Also turns away -1, which Qt's combo boxes report when nothing is selected.
    if (index < 0 || index >= sizes.size())
        return;
    ImportOptions options = m_options;
    options.canvas = sizes[index];
    setOptions(options);
}

void ImportSheetModel::setCombineFiles(bool combine)
{
    ImportOptions options = m_options;
    options.combineFiles = combine;
    setOptions(options);
}

// Looks at ticked scenes only, so unticking the last scene with a camera item turns the answer to
// false.
bool ImportSheetModel::showsWebcamToggle() const
{
    if (!m_scan || m_scan->format == PackScan::Format::files)
        return false;
    return std::any_of(m_scan->scenes.cbegin(), m_scan->scenes.cend(), [&](const PackScene &scene) {
        return m_options.sceneIDs.contains(scene.id)
            && std::any_of(scene.items.cbegin(), scene.items.cend(),
                           [](const PackItem &item) { return std::holds_alternative<PackItem::Camera>(item.kind); });
    });
}

void ImportSheetModel::setFillWithWebcam(bool fill)
{
    ImportOptions options = m_options;
    options.fillWithWebcam = fill;
    setOptions(options);
}

// For a .json without notes this is true while leftOutLines is empty.
bool ImportSheetModel::showsLeftOut() const
{
    return m_scan && (!m_scan->notes.isEmpty() || m_chosenFromJSON);
}

QStringList ImportSheetModel::leftOutLines() const
{
    QStringList lines;
    if (!m_scan)
        return lines;
    // However many notes a scan brings, the page gets a few short rows.
    const QStringList &notes = m_scan->notes;
    // With two notes more than shownNotes, the loop writes shownNotes rows and the last row reads
    // "and 2 more".
    const qsizetype shown = std::min(notes.size(), ImportSheetTexts::shownNotes);
    for (qsizetype i = 0; i < shown; ++i)
        lines << ImportSheetTexts::bulleted(PackNames::shortened(notes[i], ImportSheetTexts::noteLength));
    if (notes.size() > shown)
        lines << ImportSheetTexts::bulleted(ImportSheetTexts::moreNotes(notes.size() - shown));
    return lines;
}

bool ImportSheetModel::showsFolderTip() const
{
    // Matches the note's opening words, case included; rewording that note where it is made would
    // silently turn the tip off.
    return m_scan && m_chosenFromJSON
        && std::any_of(m_scan->notes.cbegin(), m_scan->notes.cend(),
                       [](const QString &note) { return note.startsWith(QLatin1String("Files not found")); });
}

} // namespace quorvel
