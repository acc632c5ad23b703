// The fill, stroke, text-style and box-style editors and the shape and text
// inspectors, registered with quorvel-screenshot.

#include "Quorvel/controls/GlassMenuButton.h"
#include "Quorvel/controls/MaterialSurface.h"
#include "Quorvel/inspector/BoxStyleEditor.h"
#include "Quorvel/inspector/FillEditor.h"
#include "Quorvel/inspector/InspectorMetrics.h"
#include "Quorvel/inspector/InspectorSection.h"
#include "Quorvel/inspector/ShapeInspector.h"
#include "Quorvel/inspector/TextInspector.h"
#include "Quorvel/inspector/TextStyleEditor.h"
#include "Quorvel/store/FontFamilyCache.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QBoxLayout>
#include <QMenu>

#include <memory>

namespace quorvel {

namespace {

// Shows the style editors on values held in memory, so these views need no app model and name no
// fixture. Columns::hold() keeps a HeldValue alive with the view, its lens goes into the editor's
// constructor, and shows() then registers the editor. From there an edit runs through the lens
// into the value and back as a refresh of the registered editors. Columns places the widgets from
// top to bottom in columns of equal width.
constexpr int columnWidth = 300;

// A value held by the view itself: the editors read and write it as they
// would a part of a template, and every write shows again.
template<typename T> class HeldValue {
public:
    explicit HeldValue(T value) : m_value(std::make_shared<T>(std::move(value))) { }

    // The functions capture the two shared pointers and not this, so a lens stays usable without
    // the HeldValue that made it. Sharing the list also lets it see editors registered later,
    // which is the normal order: an editor needs the lens before it can exist.
    FieldLens<T> lens()
    {
        auto value = m_value;
        auto parts = m_parts;
        // Reading hands out a copy and always finds a value, unlike a lens on a layer that may
        // have been deleted.
        return FieldLens<T>([value]() -> std::optional<T> { return *value; },
                            [value, parts](const std::function<void(T &)> &change) {
                                // The change is applied in place before any refresh, so each
                                // editor, including the one that made the edit, reads the new
                                // value.
                                change(*value);
                                for (InspectorPart *part : *parts)
                                    part->refresh();
                                return true;
                            });
    }
    // Keeps a bare pointer that is never removed, so a registered part must live for as long as
    // the value can be written.
    void shows(InspectorPart *part) { m_parts->append(part); }

private:
    std::shared_ptr<T> m_value;
    std::shared_ptr<QList<InspectorPart *>> m_parts = std::make_shared<QList<InspectorPart *>>();
};

// The inspector's column: its material, padding and section spacing, with
// one column or several side by side.
class Columns : public MaterialSurface {
public:
    // Makes all columns up front; add() and section() address them by index from 0 to count - 1.
    explicit Columns(int count) : MaterialSurface(UiMaterial::window)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(InspectorMetrics::columnPaddingX, InspectorMetrics::columnPaddingY,
                                InspectorMetrics::columnPaddingX, InspectorMetrics::columnPaddingY);
        // Makes the total match the widths in the registration. With a padding of 10, three
        // columns give 10 + 280 + 20 + 280 + 20 + 280 + 10 = 900, which is 3 * columnWidth.
        row->setSpacing(2 * InspectorMetrics::columnPaddingX);
        for (int i = 0; i < count; ++i) {
            auto *column = new QWidget;
            column->setFixedWidth(columnWidth - 2 * InspectorMetrics::columnPaddingX);
            auto *layout = new QVBoxLayout(column);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(InspectorMetrics::sectionSpacing);
            // The stretch is each column's last item from the start, and add() relies on it being
            // there.
            layout->addStretch(1);
            row->addWidget(column, 0, Qt::AlignTop);
            m_columns.append(layout);
        }
    }

    // Inserts just before the stretch, so widgets keep the order they are added in: the first goes
    // to index 0 of a count of 1, the second to index 1 of a count of 2.
    void add(int column, QWidget *widget) { m_columns[column]->insertWidget(m_columns[column]->count() - 1, widget); }

    InspectorSection *section(int column, const QString &header, InspectorPart *editor)
    {
        auto *section = new InspectorSection(header);
        section->addRows(editor);
        add(column, section);
        return section;
    }

    // Values live as long as the view.
    template<typename T> HeldValue<T> &hold(T value)
    {
        // Allocated on its own, so the returned reference stays valid when later calls make m_keep
        // grow.
        auto held = std::make_shared<HeldValue<T>>(std::move(value));
        m_keep.append(held);
        return *held;
    }

private:
    QList<QVBoxLayout *> m_columns;
    // Holds values of different types in one list; a shared_ptr<void> made from a typed one still
    // destroys the object as its real type.
    QList<std::shared_ptr<void>> m_keep;
};

// Builds a gradient from pairs of colour and location, kept in the given order. The plain colour
// is set as well, though the kinds used here are gradients.
Fill stops(FillKind kind, double angle, const QList<std::pair<RGBA, double>> &list)
{
    Fill fill;
    fill.kind = kind;
    fill.angle = angle;
    fill.color = RGBA{0.95, 0.55, 0.10, 1};
    // Each stop gets a fresh id, so two stops with the same colour and place can still be told
    // apart.
    for (const auto &[colour, location] : list)
        fill.stops.append(GradientStop{QUuid::createUuid(), colour, location});
    return fill;
}

// Does the three steps in their required order: hold the value, build the editor on its lens, then
// register the editor so that edits show.
FillEditor *fillEditor(Columns &view, const QString &title, const Fill &fill, bool allowNone)
{
    HeldValue<Fill> &value = view.hold(fill);
    auto *made = new FillEditor(title, value.lens(), allowNone);
    value.shows(made);
    return made;
}

std::unique_ptr<QWidget> fillEditors()
{
    auto view = std::make_unique<Columns>(3);
    Fill solid = Fill::solid(RGBA{0.10, 0.36, 0.98, 0.8});
    view->section(0, QStringLiteral("None"), fillEditor(*view, QStringLiteral("Fill"), Fill::none(), true));
    view->section(0, QStringLiteral("Solid"), fillEditor(*view, QStringLiteral("Fill"), solid, true));
    // Fill::none() in an editor that is told not to allow None: the value is a state the editor
    // doesn't offer as a choice.
    Fill clearText = Fill::none();
    view->section(0, QStringLiteral("Clear, without None"),
                  fillEditor(*view, QStringLiteral("Text fill"), clearText, false));

    view->section(1, QStringLiteral("Linear, two stops"),
                  fillEditor(*view, QStringLiteral("Fill"), Fill::defaultGradient(), true));
    // Uneven locations and falling opacity, down to a fully transparent last stop, show that
    // positions and alpha are both drawn. The angle is 0 since a radial fill has no direction.
    const Fill five = stops(FillKind::radial, 0,
                            {{RGBA{1, 1, 1, 1}, 0},
                             {RGBA{0.98, 0.80, 0.20, 1}, 0.29},
                             {RGBA{0.95, 0.35, 0.20, 1}, 0.5},
                             {RGBA{0.55, 0.15, 0.60, 0.8}, 0.75},
                             {RGBA{0.10, 0.10, 0.30, 0}, 1}});
    view->section(1, QStringLiteral("Radial, five stops"), fillEditor(*view, QStringLiteral("Fill"), five, true));

    // The presets menu, as it opens under its button.
    FillEditor *withMenu
        = fillEditor(*view, QStringLiteral("Background"),
                     stops(FillKind::linear, 90, {{RGBA{0, 0, 0, 0.8}, 0}, {RGBA{0, 0, 0, 0}, 1}}), true);
    view->section(2, QStringLiteral("Fade Presets"), withMenu);
    auto *menu = new QMenu;
    // Adding actions doesn't transfer them. They stay with the button's menu, so this second menu
    // depends on withMenu, which lives in the same view.
    menu->addActions(withMenu->presetsButton()->menu()->actions());
    // A QMenu is a popup window by default; as a plain widget it can sit in the column and be part
    // of the picture.
    menu->setWindowFlags(Qt::Widget);
    view->add(2, menu);
    return view;
}

// The editors are handed the cache by reference, so it must outlive the returned view; families()
// provides one that does.
std::unique_ptr<QWidget> textStyles(FontFamilyCache &families)
{
    auto view = std::make_unique<Columns>(2);
    TextStyle plain;
    HeldValue<TextStyle> &text = view->hold(plain);
    auto *withAlignment = new TextStyleEditor(text.lens(), true, families);
    text.shows(withAlignment);
    view->section(0, QStringLiteral("Text"), withAlignment);

    TextStyle ticker;
    ticker.fontFamily = QStringLiteral("Avenir Next Condensed"); // not installed: no entry
    ticker.bold = false;
    ticker.italic = true;
    ticker.fontSize = 36;
    ticker.fill = stops(FillKind::linear, 0, {{RGBA{1, 0.85, 0.2, 1}, 0}, {RGBA{1, 0.45, 0.1, 1}, 1}});
    ticker.stroke.enabled = true;
    ticker.stroke.color = RGBA{0, 0, 0, 0.6};
    ticker.stroke.width = 2.5;
    // hold() takes its own copy, so the style has to be complete by now; later changes to the
    // local variable wouldn't reach the editor.
    HeldValue<TextStyle> &tickerValue = view->hold(ticker);
    auto *withoutAlignment = new TextStyleEditor(tickerValue.lens(), false, families);
    tickerValue.shows(withoutAlignment);
    view->section(1, QStringLiteral("Ticker, unknown font"), withoutAlignment);
    return view;
}

std::unique_ptr<QWidget> boxStyles()
{
    auto view = std::make_unique<Columns>(2);
    // A default BoxStyle is the state without a box; the second column sets fill, corners and
    // border to show the opposite.
    HeldValue<BoxStyle> &none = view->hold(BoxStyle{});
    auto *plain = new BoxStyleEditor(none.lens());
    none.shows(plain);
    view->section(0, QStringLiteral("No box"), plain);

    BoxStyle badge;
    badge.fill = Fill::solid(RGBA{0.85, 0.10, 0.15, 0.9});
    badge.cornerRadius = 12;
    badge.stroke.enabled = true;
    badge.stroke.color = RGBA{1, 1, 1, 1};
    badge.stroke.width = 2;
    HeldValue<BoxStyle> &badgeValue = view->hold(badge);
    auto *drawn = new BoxStyleEditor(badgeValue.lens());
    badgeValue.shows(drawn);
    view->section(1, QStringLiteral("Badge"), drawn);
    return view;
}

std::unique_ptr<QWidget> shapeInspector()
{
    auto view = std::make_unique<Columns>(1);
    // Starts from default content, so the picture shows what a ShapeContent holds before anything
    // is changed.
    HeldValue<ShapeContent> &shape = view->hold(ShapeContent{});
    auto *inspector = new ShapeInspector(shape.lens());
    shape.shows(inspector);
    view->add(0, inspector);
    return view;
}

std::unique_ptr<QWidget> textInspector(FontFamilyCache &families)
{
    auto view = std::make_unique<Columns>(1);
    TextContent content;
    // The line break makes the text two lines long, so centring has lines of different length to
    // act on.
    content.text = QStringLiteral("Dr. Ada Lovelace\nHead of Research");
    content.style.alignment = TextAlign::center;
    content.background.fill = Fill::solid(RGBA{0.08, 0.10, 0.16, 0.85});
    content.background.cornerRadius = 10;
    content.padding = 16;
    HeldValue<TextContent> &text = view->hold(content);
    auto *inspector = new TextInspector(text.lens(), families);
    text.shows(inspector);
    view->add(0, inspector);
    return view;
}

// The installed families as the editors offer them.
FontFamilyCache &families()
{
    // Created on the first call, which comes from a maker and not from static initialisation, then
    // shared by the two text views and kept until the program ends.
    static FontFamilyCache cache;
    return cache;
}

// The fourth field, the fixture, is empty because the makers ignore the context. The lambdas drop
// that argument and supply the font cache where one is needed.
const ScreenshotRegistration registration({
    ScreenshotView{QStringLiteral("fillEditor"),
                   QStringLiteral("the fill editor for each kind: none, solid, clear without None, linear with two "
                                  "stops, radial with five, and the fade presets menu"),
                   3 * columnWidth,
                   {},
                   [](ScreenshotContext &) { return fillEditors(); }},
    ScreenshotView{QStringLiteral("textStyle"),
                   QStringLiteral("the text-style editor with alignment, and without it over an unknown font with a "
                                  "gradient fill and an outline"),
                   2 * columnWidth,
                   {},
                   [](ScreenshotContext &) { return textStyles(families()); }},
    ScreenshotView{QStringLiteral("boxStyle"),
                   QStringLiteral("the box-style editor without a box, and for a badge with a border"),
                   2 * columnWidth,
                   {},
                   [](ScreenshotContext &) { return boxStyles(); }},
    ScreenshotView{QStringLiteral("shapeInspector"),
                   QStringLiteral("the shape layer's sections: shape, fill and outline"),
                   columnWidth,
                   {},
                   [](ScreenshotContext &) { return shapeInspector(); }},
    ScreenshotView{QStringLiteral("textInspector"),
                   QStringLiteral("the text layer's sections: text with its style, and the background box"),
                   columnWidth,
                   {},
                   [](ScreenshotContext &) { return textInspector(families()); }},
});

} // namespace

} // namespace quorvel
