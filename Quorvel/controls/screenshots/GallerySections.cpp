/*
 * Builds the sample blocks that the galleries stack, from fixed texts and values. Each public
 * builder fills a layout with new controls and returns it through plain(), which wraps it in one
 * widget. The controls are made without a parent; they get their owner when that layout is set on
 * its widget, so whoever takes the returned widget must parent or delete it. States such as hover
 * are forced by inState() and showHovered(), with no real pointer involved. Only makeRoot()
 * returns an owning pointer, and its column is where the blocks end up.
 */
#include "Quorvel/controls/screenshots/GallerySections.h"

#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/Checkerboard.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/FlowLayout.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/GlassFrame.h"
#include "Quorvel/controls/GlassMenuButton.h"
#include "Quorvel/controls/IconButton.h"
#include "Quorvel/controls/MaterialSurface.h"
#include "Quorvel/controls/NumberField.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/controls/Spinner.h"
#include "Quorvel/controls/SymbolIcon.h"
#include "Quorvel/controls/SymbolView.h"
#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/controls/UiColors.h"

#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QMenu>

#include <algorithm>

namespace quorvel::gallery {

namespace {

// Setting the layout parents the widgets it already holds, also those in nested layouts, to the
// new widget. The layout must therefore not belong to another widget yet. The margins are cleared
// so that nested blocks line up with their neighbours and only the spacing of the outer layout
// parts them.
QWidget *plain(QLayout *layout)
{
    auto *widget = new QWidget;
    widget->setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    return widget;
}

enum class State { resting, hovered, pressed, disabled };

// Returns the control with its own type, so a call can be nested inside addWidget. The whole
// switch is compiled for each Control, so the type needs setDown() even where only hovered or
// disabled is asked for.
template<class Control> Control *inState(Control *control, State state)
{
    switch (state) {
    case State::resting:
        break;
    case State::hovered:
        showHovered(control);
        break;
    case State::pressed:
        // A button held down by the mouse also has the pointer over it, so the pressed sample gets
        // both states.
        showHovered(control);
        control->setDown(true);
        break;
    case State::disabled:
        control->setEnabled(false);
        break;
    }
    return control;
}

// Gives the state grids their captions and columns from one list, so a caption cannot drift away
// from the state below it. A new entry adds a column to both buttonStates() and iconButtons().
const QList<std::pair<QString, State>> states = {
    {QStringLiteral("Resting"), State::resting},
    {QStringLiteral("Hovered"), State::hovered},
    {QStringLiteral("Pressed"), State::pressed},
    {QStringLiteral("Disabled"), State::disabled},
};

} // namespace

// `column` must not be null: it is written without a check. It receives the layout owned by the
// returned root, to which the caller adds its sections.
std::unique_ptr<QWidget> makeRoot(QBoxLayout **column)
{
    auto root = std::make_unique<MaterialSurface>(UiMaterial::window);
    auto *layout = new QVBoxLayout(root.get());
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(10);
    *column = layout;
    return root;
}

ElidedLabel *sectionTitle(const QString &text)
{
    auto *label = new ElidedLabel(text);
    label->setTextStyle(UiTextStyle::title3, QFont::DemiBold);
    // Adds to the root's spacing of 10, so a title stands 20 below the block before it but its own
    // block follows after 10. That ties each title to what comes after it.
    label->setContentsMargins(0, 10, 0, 0);
    return label;
}

ElidedLabel *caption(const QString &text)
{
    auto *label = new ElidedLabel(text);
    label->setTextStyle(UiTextStyle::caption);
    label->setRole(UiColorRole::secondaryLabel);
    return label;
}

// Delivers the enter event directly, before returning, so the control need not be shown or have a
// parent yet. The event can live on the stack because sendEvent does not take ownership. No leave
// event follows, so nothing here ends the hover.
void showHovered(QWidget *control)
{
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(control, &enter);
}

// Crosses four variants with the four states: sixteen buttons, with captions along the top and the
// left.
QWidget *buttonStates(bool compact)
{
    struct Variant {
        QString title;
        bool prominent;
        std::optional<QColor> tint;
    };
    // Tints are read from the light table whatever palette the widgets have, so these samples do
    // not follow a dark palette.
    const UiPalette &ui = UiColors::light();
    const QList<Variant> variants = {
        {QStringLiteral("Plain"), false, std::nullopt},
        {QStringLiteral("Prominent"), true, std::nullopt},
        {QStringLiteral("Prominent, red"), true, ui.red},
        {QStringLiteral("Tinted, on"), false, UiColors::withOpacity(ui.accent, 0.35)},
    };
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(2);
    // Row 0 and column 0 belong to the captions, hence the offsets of one: the state at index 2,
    // Pressed, goes to column 3.
    for (qsizetype c = 0; c < states.size(); ++c)
        grid->addWidget(caption(states[c].first), 0, int(c) + 1, Qt::AlignHCenter);
    for (qsizetype r = 0; r < variants.size(); ++r) {
        const Variant &variant = variants[r];
        grid->addWidget(caption(variant.title), int(r) + 1, 0, Qt::AlignVCenter);
        for (qsizetype c = 0; c < states.size(); ++c) {
            auto *button = new GlassButton(variant.prominent ? QStringLiteral("Go Live") : QStringLiteral("Reinstall"));
            button->setProminent(variant.prominent);
            // The plain variants pass an empty optional, which is different from passing a colour:
            // no tint is chosen for them.
            button->setTint(variant.tint);
            button->setCompact(compact);
            grid->addWidget(inState(button, states[c].second), int(r) + 1, int(c) + 1, Qt::AlignCenter);
        }
    }
    // With four states the captions and buttons fill columns 0 to 4. The empty column 5 takes the
    // spare width, so the buttons stay close together.
    grid->setColumnStretch(int(states.size()) + 1, 1);
    grid->setColumnMinimumWidth(0, 110);
    return plain(grid);
}

QWidget *buttonLabels()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *withSymbol = new GlassButton(QStringLiteral("Save"));
    withSymbol->setSymbol(QStringLiteral("square.and.arrow.down"));
    auto *live = new GlassButton(QStringLiteral("On Air"));
    live->setSymbol(QStringLiteral("dot.radiowaves.left.and.right"));
    live->setProminent(true);
    live->setTint(UiColors::light().red);
    auto *symbolOnly = new GlassButton;
    symbolOnly->setSymbol(QStringLiteral("grid"));
    // This button has no text to be read out, so assistive tools need a name set by hand.
    symbolOnly->setAccessibleName(QStringLiteral("Grid"));
    auto *compactSymbol = new GlassButton(QStringLiteral("Play Fades"));
    compactSymbol->setSymbol(QStringLiteral("play.fill"));
    compactSymbol->setCompact(true);
    auto *longLabel = new GlassButton(QStringLiteral("A long label is never truncated: the button widens instead"));
    row->addWidget(withSymbol);
    row->addWidget(live);
    row->addWidget(symbolOnly);
    row->addWidget(compactSymbol);
    row->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addLayout(row);
    // Given a line of its own and aligned left, so the button keeps its preferred width. Without
    // the alignment the column would stretch it to the full width and hide how wide the label
    // makes it.
    column->addWidget(longLabel, 0, Qt::AlignLeft);
    return plain(column);
}

QWidget *iconButtons()
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(4);
    struct Sample {
        QString symbol;
        UiColorRole role;
    };
    const QList<Sample> samples = {
        {QStringLiteral("xmark.circle.fill"), UiColorRole::secondaryLabel},
        {QStringLiteral("arrow.counterclockwise"), UiColorRole::primaryLabel},
        {QStringLiteral("arrow.left.and.right.righttriangle.left.righttriangle.right"), UiColorRole::accent},
        {QStringLiteral("camera.filters"), UiColorRole::orange},
        {QStringLiteral("eye"), UiColorRole::secondaryLabel},
        {QStringLiteral("trash"), UiColorRole::primaryLabel},
    };
    // Unlike buttonStates(), no column is kept for row titles, so the state index is the column
    // itself: captions in row 0, a strip of six buttons in row 1. The stretch after the loop goes
    // to column 4, the first empty one.
    for (qsizetype c = 0; c < states.size(); ++c) {
        grid->addWidget(caption(states[c].first), 0, int(c), Qt::AlignLeft);
        auto *row = new QHBoxLayout;
        row->setSpacing(2);
        for (const Sample &sample : samples) {
            auto *button = new IconButton(sample.symbol, sample.symbol);
            button->setSymbolRole(sample.role);
            row->addWidget(inState(button, states[c].second));
        }
        grid->addWidget(plain(row), 1, int(c), Qt::AlignLeft);
    }
    grid->setColumnStretch(int(states.size()), 1);
    return plain(grid);
}

QWidget *menuButtons()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // Gives every sample the same two actions, so the menus differ only in text, symbol and state.
    // It returns the concrete type, which inState() and setCompact() need.
    const auto makeMenu = [](const QString &text, const QString &symbol) {
        auto *menu = new GlassMenuButton(text, symbol);
        menu->menu()->addAction(QStringLiteral("Rectangle"));
        menu->menu()->addAction(QStringLiteral("Ellipse"));
        return menu;
    };
    row->addWidget(makeMenu(QStringLiteral("Shape"), QStringLiteral("square.on.circle")));
    // Qt reads a single & in button text as the mark of a shortcut letter, so a title that
    // contains one goes through mnemonicSafe() first.
    row->addWidget(inState(makeMenu(PlainText::mnemonicSafe(QStringLiteral("Time & Date")), QStringLiteral("clock")),
                           State::hovered));
    auto *compact = makeMenu(QStringLiteral("Fade preset"), QString());
    compact->setCompact(true);
    row->addWidget(compact);
    row->addWidget(makeMenu(QString(), QStringLiteral("grid")));
    row->addWidget(inState(makeMenu(QStringLiteral("Disabled"), QString()), State::disabled));
    row->addStretch(1);
    return plain(row);
}

QWidget *glassSurfaces()
{
    const UiPalette &ui = UiColors::light();
    auto *row = new QHBoxLayout;
    row->setSpacing(10);

    auto *panelRow = new GlassFrame(GlassFrame::Shape::roundedRect, 14);
    // Making the layout with the frame as its parent installs it at once, so widgets added later
    // become the frame's children. plain() is not needed for such frames, and their margins stay
    // as set.
    auto *panelLayout = new QHBoxLayout(panelRow);
    panelLayout->setContentsMargins(12, 10, 12, 10);
    panelLayout->setSpacing(8);
    auto *status = new SymbolView(QStringLiteral("checkmark.circle.fill"), UiColorRole::green);
    status->setTextSize(15);
    panelLayout->addWidget(status);
    panelLayout->addWidget(new ElidedLabel(QStringLiteral("Virtual camera ready")));
    panelLayout->addWidget(new Spinner(16));
    row->addWidget(panelRow);

    // The highlight is passed as a number instead of sending an enter event, so the hovered tile
    // is drawn from a fixed value of 0.13. An active tile changes two things together: the nearly
    // opaque accent tint and the white label that has to stand out on it.
    const auto tile = [&](const QString &name, bool active, double highlight) {
        auto *frame = new GlassFrame(GlassFrame::Shape::roundedRect, 12);
        if (active)
            frame->setTint(UiColors::withOpacity(ui.accent, 0.9));
        frame->setHighlight(highlight);
        auto *layout = new QVBoxLayout(frame);
        layout->setContentsMargins(12, 8, 12, 8);
        auto *label = new ElidedLabel(name);
        label->setTextStyle(UiTextStyle::callout, QFont::Medium);
        if (active)
            label->setRole(UiColorRole::white);
        layout->addWidget(label);
        return frame;
    };
    row->addWidget(tile(QStringLiteral("Lower third"), false, 0));
    row->addWidget(tile(QStringLiteral("Hovered"), false, 0.13));
    row->addWidget(tile(QStringLiteral("Live"), true, 0));

    auto *capsule = new GlassFrame(GlassFrame::Shape::capsule);
    // The opacity is multiplied into the colour's own alpha: an opaque red ends at 0.35, while a
    // red already at half alpha would end at 0.175.
    capsule->setTint(UiColors::withOpacity(ui.red, 0.35));
    auto *capsuleLayout = new QHBoxLayout(capsule);
    capsuleLayout->setContentsMargins(12, 7, 12, 7);
    capsuleLayout->setSpacing(6);
    capsuleLayout->addWidget(new SymbolView(QStringLiteral("video.fill"), UiColorRole::red));
    auto *inUse = new ElidedLabel(QStringLiteral("In use by 2 apps"));
    inUse->setTextStyle(UiTextStyle::callout);
    capsuleLayout->addWidget(inUse);
    row->addWidget(capsule);
    row->addStretch(1);
    return plain(row);
}

QWidget *valueRows()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(14);
    // Takes the options by value, so each call can write them as a braced list in the order of the
    // fields in SliderRow::Options. A change of that order must be followed in each list below.
    const auto slider = [](SliderRow::Options options, double value) {
        auto *row = new SliderRow(options);
        row->setValue(value);
        return row;
    };
    column->addWidget(slider(
        {QStringLiteral("Opacity"), 0, 100, 1, QStringLiteral("%"), 0, QStringLiteral("How opaque the layer is")}, 85));
    column->addWidget(slider({QStringLiteral("Cross-fade"), 0, 3, 0.1, QStringLiteral("s"), 1,
                              QStringLiteral("How long the switch between templates takes")},
                             1.5));
    // The value lies far outside the bounds on purpose: 1920 against an upper bound of 300 shows
    // how a row looks when its number goes beyond its slider.
    column->addWidget(slider({QStringLiteral("Font size typed beyond the range"), 0, 300, 1, QString(), 0,
                              QStringLiteral("Typed values are kept")},
                             1920));
    auto *disabled = slider({QStringLiteral("Disabled"), 0, 10, 0.5, QStringLiteral("pt"), 1, QString()}, 2.5);
    disabled->setEnabled(false);
    column->addWidget(disabled);

    auto *fields = new QHBoxLayout;
    fields->setSpacing(12);
    const QList<std::pair<QString, double>> values = {{QStringLiteral("X"), 320},
                                                      {QStringLiteral("Y"), 180.5},
                                                      {QStringLiteral("W"), 1280},
                                                      {QStringLiteral("H"), 720}};
    for (const auto &[title, value] : values) {
        auto *field = new NumberField(title, QStringLiteral("Position and size in design units"));
        field->setValue(value);
        // Equal stretch factors share the spare width evenly among the four fields, whatever the
        // length of their numbers.
        fields->addWidget(field, 1);
    }
    column->addLayout(fields);
    return plain(column);
}

QWidget *adaptiveRows()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(24);
    // Wraps the same font row in a holder of the given width, so that width is the only difference
    // between the samples. The notes state the expected arrangement in words; they are not worked
    // out from the row, so a change to the width or the row's threshold must be matched there.
    const auto make = [](int width, const QString &note) {
        auto *box = new QVBoxLayout;
        box->setSpacing(4);
        box->addWidget(caption(note));
        auto *combo = new QComboBox;
        combo->addItems({QStringLiteral("Helvetica Neue"), QStringLiteral("DejaVu Sans")});
        auto *adaptive = new AdaptiveRow(QStringLiteral("Font"), combo);
        auto *holder = plain(new QVBoxLayout);
        holder->layout()->addWidget(adaptive);
        holder->setFixedWidth(width);
        box->addWidget(holder);
        // Keeps the note and the row at the top when the neighbouring sample is taller, which
        // lines up the two notes.
        box->addStretch(1);
        return plain(box);
    };
    row->addWidget(make(300, QStringLiteral("300 wide: side by side")));
    row->addWidget(make(150, QStringLiteral("150 wide: stacked")));
    row->addStretch(1);
    return plain(row);
}

QWidget *flowLayout()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(caption(QStringLiteral("Toolbar items wrapped in 360")));
    // Built by hand instead of through plain(), because the flow layout is made directly on its
    // holder and the holder needs its own size policy.
    auto *holder = new QWidget;
    auto *flow = new FlowLayout(holder, 8, 8);
    const QList<std::pair<QString, QString>> items = {
        {QStringLiteral("Text"), QStringLiteral("textformat")},
        {QStringLiteral("Shape"), QStringLiteral("square.on.circle")},
        {QStringLiteral("Media"), QStringLiteral("photo.on.rectangle")},
        {QStringLiteral("Webcam"), QStringLiteral("person.crop.rectangle")},
        {QStringLiteral("Ticker"), QStringLiteral("text.line.first.and.arrowtriangle.forward")},
        {PlainText::mnemonicSafe(QStringLiteral("Time & Date")), QStringLiteral("clock")},
    };
    for (const auto &[title, symbol] : items) {
        auto *button = new GlassButton(title);
        button->setSymbol(symbol);
        button->setCompact(true);
        flow->addWidget(button);
    }
    // The holder's height follows from its width: at a fixed 360 the number of lines the buttons
    // wrap into decides it. The policy says so to the layouts around it.
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    holder->setSizePolicy(policy);
    holder->setFixedWidth(360);
    // In a row, so the column asks the holder's height for its own width.
    auto *row = new QHBoxLayout;
    row->addWidget(holder);
    row->addStretch(1);
    column->addLayout(row);
    return plain(column);
}

QWidget *checkerboards()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    for (double size : {12.0, 8.0, 6.0}) {
        auto *box = new QVBoxLayout;
        box->setSpacing(4);
        auto *board = new Checkerboard(size);
        // All boards have the same size, so only the squares differ. 150 by 90 holds 25 by 15
        // whole squares of 6, but 12.5 by 7.5 squares of 12, so the largest pattern also shows
        // squares cut at an edge.
        board->setFixedSize(150, 90);
        box->addWidget(board);
        box->addWidget(caption(QStringLiteral("Squares of %1").arg(size)));
        row->addLayout(box);
    }
    row->addStretch(1);
    return plain(row);
}

QWidget *elidedLabels()
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    const QString name = QStringLiteral("Birthday lower third with a very long name");
    const QList<std::pair<QString, Qt::TextElideMode>> modes = {
        {QStringLiteral("End"), Qt::ElideRight},
        {QStringLiteral("Middle"), Qt::ElideMiddle},
        {QStringLiteral("Start"), Qt::ElideLeft},
    };
    // Kept outside the loop because the two-line sample goes in the row after the last mode. Three
    // modes use rows 0 to 2 and leave r at 3.
    int r = 0;
    for (const auto &[title, mode] : modes) {
        grid->addWidget(caption(title), r, 0);
        auto *label = new ElidedLabel(name);
        label->setElideMode(mode);
        // Narrower than the name needs, so each mode has something to cut and the three results
        // can be compared at one width.
        label->setFixedWidth(220);
        // The row number moves on here, after the caption has used it, so caption and label share
        // a row.
        grid->addWidget(label, r++, 1, Qt::AlignLeft);
    }
    grid->addWidget(caption(QStringLiteral("Two lines, middle")), r, 0, Qt::AlignTop);
    auto *path = new ElidedLabel(QStringLiteral(
        "/home/someone/.local/share/Quorvel/Extensions/quorvel-camera-extension/1.0.3/bin/quorvel-camera"));
    // The path is too long for two lines of 260, so the limit and the elision are shown together.
    // Cutting the middle keeps the start of the path and the file name readable.
    path->setMaximumLines(2);
    path->setElideMode(Qt::ElideMiddle);
    path->setTextStyle(UiTextStyle::caption);
    path->setRole(UiColorRole::secondaryLabel);
    path->setFixedWidth(260);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(path);
    pathRow->addStretch(1);
    grid->addLayout(pathRow, r, 1);
    grid->setColumnStretch(2, 1);
    return plain(grid);
}

// Shows each symbol in the table at two sizes and in two roles, with its name below.
QWidget *symbolGrid()
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(10);
    QStringList names = SymbolIcon::table().keys();
    // Sorted here so that the grid's order does not depend on how the table stores its keys, and
    // pictures taken at different times can be compared.
    std::sort(names.begin(), names.end());
    const int columns = 6;
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(3);
        auto *symbols = new QHBoxLayout;
        symbols->setSpacing(8);
        auto *large = new SymbolView(names[i], UiColorRole::primaryLabel);
        large->setTextSize(24);
        auto *small = new SymbolView(names[i], UiColorRole::accent);
        small->setTextSize(13);
        // Equal stretches on both sides centre the pair over its name.
        symbols->addStretch(1);
        symbols->addWidget(large, 0, Qt::AlignVCenter);
        symbols->addWidget(small, 0, Qt::AlignVCenter);
        symbols->addStretch(1);
        cell->addLayout(symbols);
        auto *label = caption(names[i]);
        // Symbol names often share their first part and differ in the last, so the middle is the
        // part to drop.
        label->setElideMode(Qt::ElideMiddle);
        label->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        // Keeps the columns from shrinking with short names. Six columns of 110 with five gaps of
        // 6 make the grid at least 690 wide.
        label->setMinimumWidth(110);
        cell->addWidget(label);
        // Fills row by row: with six columns, index 7 goes to row 1, column 1.
        grid->addWidget(plain(cell), int(i / columns), int(i % columns));
    }
    return plain(grid);
}

QWidget *textStyles()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    const QList<std::pair<QString, UiTextStyle>> styles = {
        {QStringLiteral("Title 2"), UiTextStyle::title2},     {QStringLiteral("Title 3"), UiTextStyle::title3},
        {QStringLiteral("Headline"), UiTextStyle::headline},  {QStringLiteral("Body"), UiTextStyle::body},
        {QStringLiteral("Callout"), UiTextStyle::callout},    {QStringLiteral("Caption"), UiTextStyle::caption},
        {QStringLiteral("Caption 2"), UiTextStyle::caption2},
    };
    // The same sentence follows each style's name, so the lines differ only in style. It includes
    // curly quotes, a dash, a middle dot and a multiplication sign, which shows whether the font
    // has them.
    for (const auto &[title, style] : styles) {
        auto *label
            = new ElidedLabel(title + QStringLiteral(" – Put “Lower third” on the camera (Ctrl+L) · 1,920 × 1,080"));
        label->setTextStyle(style);
        column->addWidget(label);
    }
    auto *mono = new ElidedLabel(QStringLiteral("Monospaced – Ctrl+Alt+1  Super+F5  0123456789"));
    // The font is set directly, because the monospaced face is a separate font built from the body
    // style and not a style of its own.
    mono->setFont(TextStyles::monospaced(UiTextStyle::body));
    column->addWidget(mono);
    return plain(column);
}

QWidget *colours()
{
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    auto *roles = new QHBoxLayout;
    roles->setSpacing(14);
    // Written out by hand, so a new role has to be added here to be seen. White is not in this
    // list; the Live tile in glassSurfaces() shows it over a tint.
    const QList<std::pair<QString, UiColorRole>> list = {
        {QStringLiteral("Primary"), UiColorRole::primaryLabel},
        {QStringLiteral("Secondary"), UiColorRole::secondaryLabel},
        {QStringLiteral("Tertiary"), UiColorRole::tertiaryLabel},
        {QStringLiteral("Accent"), UiColorRole::accent},
        {QStringLiteral("Orange"), UiColorRole::orange},
        {QStringLiteral("Green"), UiColorRole::green},
        {QStringLiteral("Red"), UiColorRole::red},
        {QStringLiteral("Blue"), UiColorRole::blue},
    };
    for (const auto &[title, role] : list) {
        auto *label = new ElidedLabel(title);
        label->setRole(role);
        label->setTextStyle(UiTextStyle::body, QFont::Medium);
        roles->addWidget(label);
    }
    roles->addStretch(1);
    column->addLayout(roles);

    auto *materials = new QHBoxLayout;
    materials->setSpacing(10);
    // Covers each value of UiMaterial. The last two are translucent, so their swatches show the
    // material mixed with the window base that makeRoot() puts behind them.
    const QList<std::pair<QString, UiMaterial>> kinds = {
        {QStringLiteral("Window"), UiMaterial::window},   {QStringLiteral("Under page"), UiMaterial::underPage},
        {QStringLiteral("Card"), UiMaterial::card},       {QStringLiteral("Bar"), UiMaterial::bar},
        {QStringLiteral("Regular"), UiMaterial::regular}, {QStringLiteral("Thin"), UiMaterial::thin},
    };
    for (const auto &[title, material] : kinds) {
        auto *swatch = new MaterialSurface(material);
        swatch->setFixedSize(84, 52);
        auto *layout = new QVBoxLayout(swatch);
        layout->setContentsMargins(6, 4, 6, 4);
        auto *label = caption(title);
        // Pushes the caption to the bottom edge, leaving the upper part of the swatch as bare
        // material. The margins leave 72 of the 84 for the caption's width.
        layout->addStretch(1);
        layout->addWidget(label);
        materials->addWidget(swatch);
    }
    materials->addStretch(1);
    column->addLayout(materials);
    return plain(column);
}

} // namespace quorvel::gallery
