/*
 * Builds the controls for a TextStyle and keeps them in step with it in both directions. A user's
 * change passes through the lens, and each handler writes a single field, so the rest of the style
 * stays as stored. refresh() goes the other way: it reads the style through the same lens and sets
 * it into the controls. The family list is a second input, copied from the shared cache and
 * compared again at each refresh.
 */
#include "Quorvel/inspector/TextStyleEditor.h"

#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/inspector/FillEditor.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorRows.h"
#include "Quorvel/inspector/SegmentedControl.h"
#include "Quorvel/inspector/StrokeEditor.h"
#include "Quorvel/inspector/StyleEditorRules.h"
#include "Quorvel/store/FontFamilyCache.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QSignalBlocker>

namespace quorvel {

namespace {
// A long family name is cut in the closed pop-up rather than widening the
// inspector column.
constexpr int fontPickerCharacters = 14;
} // namespace

// m_style must be initialised before m_fill and m_outline, since both get a narrower lens made
// from it; the header declares it ahead of them. The font cache is held by reference, so it has to
// outlive the editor.
TextStyleEditor::TextStyleEditor(FieldLens<TextStyle> style, bool showAlignment, const FontFamilyCache &families,
                                 QWidget *parent)
    : InspectorPart(parent),
      m_style(std::move(style)),
      m_showAlignment(showAlignment),
      m_familyCache(families),
      m_rows(new InspectorRows(this)),
      m_font(new QComboBox),
      m_size(new SliderRow(
          {QStringLiteral("Size"), 8, 300, 1, QStringLiteral("pt"), 0,
           QStringLiteral(
               "Text size. If the text doesn't fit its box it's shrunk automatically so it's never cut off.")})),
      m_bold(makeToggle(QStringLiteral("Bold"), QStringLiteral("Use the bold version of the font"))),
      m_italic(makeToggle(QStringLiteral("Italic"), QStringLiteral("Use the italic version of the font"))),
      m_fill(new FillEditor(QStringLiteral("Text fill"), m_style.member(&TextStyle::fill), false)),
      m_outline(new StrokeEditor(QStringLiteral("Text outline"), m_style.member(&TextStyle::stroke)))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_rows);
    m_rows->setCard(false);

    m_font->setAccessibleName(QStringLiteral("Font"));
    // With this policy the width hint follows the minimum length set next, not the items, so a
    // refill with longer names leaves the row's width alone.
    m_font->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_font->setMinimumContentsLength(fontPickerCharacters);
    InspectorKit::clickFocus(m_font);
    m_fontRow = InspectorKit::labelled(
        QStringLiteral("Font"), m_font,
        QStringLiteral("Any font installed on this computer. “System” is the desktop's standard font."));
    m_rows->addRow(m_fontRow);

    InspectorKit::clickFocus(m_size);
    m_rows->addRow(m_size);

    auto *toggles = new QWidget;
    auto *toggleRow = new QHBoxLayout(toggles);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->addWidget(m_bold, 0, Qt::AlignVCenter);
    toggleRow->addWidget(m_italic, 0, Qt::AlignVCenter);
    toggleRow->addStretch(1);
    m_rows->addRow(toggles);

    // Without alignment both pointers stay null, which refresh() checks before it touches the
    // picker.
    if (m_showAlignment) {
        QStringList labels;
        QStringList symbols;
        // Labels and symbols are filled in the order of alignments(). The handler below and
        // refresh() turn a segment into an alignment and back by that same order, so segment 1 has
        // to be alignments()[1].
        for (TextAlign alignment : StyleEditorRules::alignments()) {
            labels << StyleEditorRules::alignmentTitle(alignment);
            symbols << StyleEditorRules::alignmentSymbol(alignment);
        }
        m_alignment = new SegmentedControl(labels);
        m_alignment->setSymbols(symbols);
        m_alignment->setAccessibleName(QStringLiteral("Alignment"));
        m_alignmentRow
            = InspectorKit::labelled(QStringLiteral("Alignment"), m_alignment,
                                     QStringLiteral("Line the text up to the left, centre or right of its box"));
        m_rows->addRow(m_alignmentRow);
        const FieldLens<TextStyle> lens = m_style;
        connect(m_alignment, &SegmentedControl::activated, this, [lens](int index) {
            const QList<TextAlign> alignments = StyleEditorRules::alignments();
            // An index outside the list, such as -1, must not reach the lookup below.
            if (index < 0 || index >= alignments.size())
                return;
            const TextAlign alignment = alignments[index];
            lens.edit([alignment](TextStyle &value) { value.alignment = alignment; });
        });
    }

    m_rows->addRows(m_fill);
    m_rows->addRows(m_outline);

    const FieldLens<TextStyle> lens = m_style;
    connect(m_font, &QComboBox::activated, this, [this, lens](int index) {
        const QString family = m_font->itemData(index).toString();
        // An invalid index has no item data and so gives an empty name; neither may replace the
        // stored family.
        if (index < 0 || family.isEmpty())
            return;
        lens.edit([&family](TextStyle &value) { value.fontFamily = family; });
    });
    connect(m_size, &SliderRow::valueEdited, this,
            [lens](double size) { lens.edit([size](TextStyle &value) { value.fontSize = size; }); });
    connect(m_bold, &GlassButton::clicked, this,
            [lens](bool on) { lens.edit([on](TextStyle &value) { value.bold = on; }); });
    connect(m_italic, &GlassButton::clicked, this,
            [lens](bool on) { lens.edit([on](TextStyle &value) { value.italic = on; }); });
    // An installed or removed font changes the rows, so the list is refilled and the stored family
    // is looked up again at its new index.
    connect(&m_familyCache, &FontFamilyCache::familiesChanged, this, &TextStyleEditor::refresh);
    refresh();
}

// Runs from the constructor's initialiser list, while later members are still unset, so it must
// not use any member. The button gets its parent when it's added to the toggle row.
GlassButton *TextStyleEditor::makeToggle(const QString &title, const QString &help)
{
    auto *button = new GlassButton(title);
    button->setCheckable(true);
    button->setCompact(true);
    button->setToolTip(PlainText::toolTip(help));
    InspectorKit::clickFocus(button);
    // Glass shows "on" as prominent glass.
    connect(button, &GlassButton::toggled, button, &GlassButton::setProminent);
    return button;
}

void TextStyleEditor::showFamilies()
{
    const QStringList families = m_familyCache.families();
    // Every refresh comes through here, so an unchanged list must leave the combo box and its
    // selection alone.
    if (families == m_families)
        return;
    m_families = families;
    // clear() and the first addItem() both move the current index, and that passing state
    // shouldn't be signalled. refresh() sets the right index straight after.
    const QSignalBlocker blocker(m_font);
    m_font->clear();
    for (const QString &family : families)
        m_font->addItem(family, family);
}

// The families come first because the font's index is looked up in m_families, which has to match
// the combo box's rows by then. If the lens finds no style, the list is still updated and the
// other controls keep what they last showed.
void TextStyleEditor::refresh()
{
    showFamilies();
    const std::optional<TextStyle> style = m_style.read();
    if (!style)
        return;
    InspectorKit::showIndex(m_font, StyleEditorRules::fontIndex(m_families, style->fontFamily));
    InspectorKit::showValue(m_size, style->fontSize);
    InspectorKit::showChecked(m_bold, style->bold);
    InspectorKit::showChecked(m_italic, style->italic);
    // Set directly as well, because toggled comes only with a change of state, and the glass must
    // match the stored value without it.
    m_bold->setProminent(style->bold);
    m_italic->setProminent(style->italic);
    if (m_alignment)
        m_alignment->setCurrentIndex(StyleEditorRules::alignmentIndex(style->alignment));
    // Both editors read through lenses of their own, so they need the call but no value.
    m_fill->refresh();
    m_outline->refresh();
}

} // namespace quorvel
