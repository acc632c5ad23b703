/*
 * Builds the three sections that edit a clock layer and keeps a live preview of its text. User
 * changes go out through the content lens, and refresh() reads the content back into the controls.
 * A timer runs tick(), which takes a new moment from the clock function and redraws the preview
 * alone, leaving the other controls untouched. Both paths share m_nowValue, the moment last taken,
 * so a refresh between ticks formats that same moment again.
 */
#include "Quorvel/inspector/ClockInspector.h"

#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/BoxStyleEditor.h"
#include "Quorvel/inspector/ClockInspectorRules.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorMetrics.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/TextStyleEditor.h"
#include "Quorvel/pipeline/ClockFormatter.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

namespace quorvel {

namespace {

// Counted in characters: the width the zone pop-up asks for, whatever its longest name.
constexpr int zoneNameLength = 14;

// The zones the renderer knows, in its own order; asked once.
const QStringList &knownZones()
{
    // Filled on the first call and kept for the life of the program, so later inspectors reuse the
    // list.
    static const QStringList zones = ClockFormatter::knownTimeZoneIDs();
    return zones;
}

} // namespace

// Member order matters here: m_now is declared before m_nowValue, whose first value comes from
// calling it. An empty function is replaced by the system clock first, since calling an empty
// std::function throws.
ClockInspector::ClockInspector(FieldLens<ClockContent> content, const FontFamilyCache &families, Now now,
                               QString localeName, QWidget *parent)
    : InspectorPart(parent),
      m_content(std::move(content)),
      m_now(now ? std::move(now) : Now([] { return QDateTime::currentDateTimeUtc(); })),
      m_localeName(std::move(localeName)),
      m_nowValue(m_now()),
      m_timeSection(new InspectorSection(ClockInspectorRules::timeHeader)),
      m_preset(new QComboBox),
      m_format(new QLineEdit),
      m_preview(InspectorKit::note(QString(), UiTextStyle::caption)),
      m_zone(new QComboBox),
      m_timer(new QTimer(this)),
      m_textSection(new InspectorSection(ClockInspectorRules::textHeader)),
      m_backgroundSection(new InspectorSection(ClockInspectorRules::backgroundHeader)),
      m_style(new TextStyleEditor(m_content.member(&ClockContent::style), true, families)),
      m_box(new BoxStyleEditor(m_content.member(&ClockContent::background))),
      m_padding(
          new SliderRow({ClockInspectorRules::paddingTitle, 0, 100, 1, QString(), 0, ClockInspectorRules::paddingHelp}))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(InspectorMetrics::sectionSpacing);
    layout->addWidget(m_timeSection);
    layout->addWidget(m_textSection);
    layout->addWidget(m_backgroundSection);

    m_preset->setAccessibleName(ClockInspectorRules::presetTitle);
    InspectorKit::clickFocus(m_preset);
    m_timeSection->addRow(
        InspectorKit::labelled(ClockInspectorRules::presetTitle, m_preset, ClockInspectorRules::presetHelp));

    m_format->setFont(TextStyles::monospaced(UiTextStyle::body));
    m_format->setAccessibleName(ClockInspectorRules::formatTitle);
    m_timeSection->addRow(
        InspectorKit::labelled(ClockInspectorRules::formatTitle, m_format, ClockInspectorRules::formatHelp));
    m_timeSection->addRow(m_preview);
    m_timeSection->addRow(InspectorKit::note(ClockInspectorRules::patternHelp, UiTextStyle::caption2));

    // Row 0 carries an empty tag, which zoneFromTag() turns into no stored zone. The divider takes
    // row 1, so the first known zone lands on row 2; that is why the code works with tags and not
    // with row numbers.
    m_zone->addItem(ClockInspectorRules::ownZoneTitle, QString());
    m_zone->insertSeparator(1);
    for (const QString &id : knownZones())
        m_zone->addItem(ClockInspectorRules::timeZoneDisplayName(id), id);
    // Hundreds of names: the pop-up is as wide as a usual one, not the longest.
    m_zone->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_zone->setMinimumContentsLength(zoneNameLength);
    m_zone->setAccessibleName(ClockInspectorRules::zoneTitle);
    InspectorKit::clickFocus(m_zone);
    m_timeSection->addRow(
        InspectorKit::labelled(ClockInspectorRules::zoneTitle, m_zone, ClockInspectorRules::zoneHelp));
    m_timeSection->setFooter(ClockInspectorRules::timeFooter);

    m_textSection->addRows(m_style);
    m_backgroundSection->addRows(m_box);
    InspectorKit::clickFocus(m_padding);
    m_backgroundSection->addRow(m_padding);

    const FieldLens<ClockContent> lens = m_content;
    // The row's tag is the pattern itself, so picking the Custom row writes back the format it was
    // built from. The change captures the local string by reference and so has to run before
    // edit() returns.
    connect(m_preset, &QComboBox::activated, this, [this, lens](int row) {
        const QString format = m_preset->itemData(row).toString();
        lens.edit([&format](ClockContent &c) { c.format = format; });
    });
    // textEdited is sent for the user's typing and not for setText(), so a format shown by code
    // does not come back as an edit.
    connect(m_format, &QLineEdit::textEdited, this,
            [lens](const QString &format) { lens.edit([&format](ClockContent &c) { c.format = format; }); });
    connect(m_zone, &QComboBox::activated, this, [this, lens](int row) {
        // The divider has no data, which gives an invalid variant. The row for the system's zone
        // has an empty but valid string, so it passes the check and clears the stored zone.
        const QVariant tag = m_zone->itemData(row);
        if (!tag.isValid())
            return; // the divider
        lens.edit([zone = ClockInspectorRules::zoneFromTag(tag.toString())](ClockContent &c) { c.timeZoneID = zone; });
    });

    connect(m_padding, &SliderRow::valueEdited, this,
            [lens](double padding) { lens.edit([padding](ClockContent &c) { c.padding = padding; }); });

    // Qt's default coarse timer may be off by about 5 percent, up to 50 ms on this one-second
    // interval, which would make the seconds step unevenly.
    m_timer->setInterval(tickMilliseconds);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &ClockInspector::tick);
    // The first timeout comes a full interval later, so the refresh() that follows is what fills
    // the preview at the start.
    m_timer->start();
    refresh();
}

void ClockInspector::tick()
{
    // The moment is taken before the content is read, so now() moves on even when there is no
    // content to show.
    m_nowValue = m_now();
    if (const std::optional<ClockContent> content = m_content.read())
        showPreview(*content);
}

void ClockInspector::refresh()
{
    const std::optional<ClockContent> content = m_content.read();
    if (!content)
        return;
    showPresets(content->format);
    InspectorKit::showText(m_format, content->format);
    showPreview(*content);
    // An id the list lacks shows no selection and stays stored as it is.
    const int zoneRow = m_zone->findData(ClockInspectorRules::zoneTag(content->timeZoneID));
    InspectorKit::showIndex(m_zone, zoneRow);
    // The style and box editors hold lenses of their own on parts of this content, so they read
    // their values themselves.
    m_style->refresh();
    m_box->refresh();
    InspectorKit::showValue(m_padding, content->padding);
}

void ClockInspector::showPresets(const QString &format)
{
    // The expected rows depend on the format, because a format that is no preset adds a Custom
    // row. The pop-up is rebuilt only when its rows differ from these.
    const QList<ClockContent::Preset> rows = ClockInspectorRules::presetRows(format);
    // A different count settles it and skips the loop. With equal counts the data must still be
    // compared: going from one custom pattern to another keeps the count and labels but changes
    // the last row's tag.
    bool same = m_preset->count() == rows.size();
    for (qsizetype i = 0; same && i < rows.size(); ++i)
        same = m_preset->itemText(int(i)) == rows[i].label && m_preset->itemData(int(i)).toString() == rows[i].format;
    if (!same) {
        // clear() and the first addItem() both move the current index, and the blocker keeps those
        // steps from reaching listeners. It ends with this block, before the right row is chosen.
        const QSignalBlocker blocker(m_preset);
        m_preset->clear();
        for (const ClockContent::Preset &row : rows)
            m_preset->addItem(row.label, row.format);
    }
    // Needed after a rebuild too, since a refilled combo box stands on row 0 whatever the format
    // is.
    InspectorKit::showIndex(m_preset, ClockInspectorRules::presetRow(format));
}

void ClockInspector::showPreview(const ClockContent &content)
{
    // An empty format gives no text, which leaves the prefix standing alone.
    m_preview->setText(
        ClockInspectorRules::previewPrefix
        + ClockInspectorRules::formattedPreview(content.format, content.timeZoneID, m_nowValue, m_localeName));
}

} // namespace quorvel
