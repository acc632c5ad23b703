// Qt's own controls in the application style, in their states: pop-ups
// and their open lists, check boxes, radio buttons, sliders, text fields,
// scroll bars, an open menu and dialog buttons.

#include "Quorvel/controls/screenshots/GallerySections.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassStyle.h"
#include "Quorvel/controls/SymbolIcon.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QAbstractItemView>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

namespace quorvel {

namespace {

// Places the widgets side by side, centred on one line. The closing stretch takes the spare width,
// so they stay packed at the left instead of spreading out. The holder comes back without a parent
// and already owns the widgets; the layout the caller adds it to takes it over.
QWidget *row(std::initializer_list<QWidget *> widgets, int spacing = 12)
{
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *widget : widgets)
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return holder;
}

// The chosen text becomes the middle of three entries and is selected by its index, 1.
// popUp("Hovered") therefore lists System, Hovered, DejaVu Serif and shows "Hovered" while closed;
// an opened list has entries above and below the current one.
QComboBox *popUp(const QString &chosen)
{
    auto *combo = new QComboBox;
    combo->addItems({QStringLiteral("System"), chosen, QStringLiteral("DejaVu Serif")});
    combo->setCurrentIndex(1);
    return combo;
}

QWidget *popUps()
{
    QComboBox *hovered = popUp(QStringLiteral("Hovered"));
    // Qt's style options take their mouse-over state from this attribute, so setting it by hand
    // gives the hover look with no pointer present.
    hovered->setAttribute(Qt::WA_UnderMouse);
    QComboBox *disabled = popUp(QStringLiteral("Disabled"));
    disabled->setEnabled(false);
    auto *compact = row({popUp(QStringLiteral("Compact")), popUp(QStringLiteral("Fit"))});
    // Set once on the holder, not on each box, so that the second row shows the same pop-ups in
    // compact surroundings.
    GlassStyle::setCompactDefault(compact, true);
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(row({popUp(QStringLiteral("DejaVu Sans")), hovered, disabled}));
    layout->addWidget(compact);
    return column;
}

// A real pop-up list, opened over its box and captured.
QWidget *openPopUpList()
{
    // The host lives on the stack and owns the box, so both go when the function returns; only the
    // picture in the label outlasts them. The attribute lets show() lay out and polish the widgets
    // without putting a window on the screen.
    QWidget host;
    host.setAttribute(Qt::WA_DontShowOnScreen);
    auto *layout = new QVBoxLayout(&host);
    QComboBox *combo = popUp(QStringLiteral("DejaVu Sans"));
    // Three entries take indexes 0 to 2, so index 3 puts the separator after them, and the long
    // name added next gets index 4.
    combo->insertSeparator(3);
    combo->addItem(QStringLiteral("A family with a rather long name"));
    layout->addWidget(combo);
    host.show();
    combo->showPopup();
    // Lets the pending layout and paint events of the just opened list run before it is captured.
    QApplication::processEvents();
    // The list opens in a window of its own, not inside the host. Grabbing that window rather than
    // the view includes the frame around the entries.
    QWidget *list = combo->view()->window();
    // Must come before hidePopup() and before the host is destroyed, since both take the list
    // away; the pixmap is independent of it.
    const QPixmap picture = list->grab();
    combo->hidePopup();
    auto *label = new QLabel;
    label->setPixmap(picture);
    return label;
}

QWidget *indicators()
{
    const auto check = [](const QString &title, Qt::CheckState state, bool enabled = true) {
        auto *box = new QCheckBox(title);
        // Only the partially checked box gets a third state; the others stay ordinary two-state
        // boxes.
        box->setTristate(state == Qt::PartiallyChecked);
        box->setCheckState(state);
        box->setEnabled(enabled);
        return box;
    };
    const auto radio = [](const QString &title, bool on, bool enabled = true) {
        auto *button = new QRadioButton(title);
        // Radio buttons under one parent exclude each other by default. "On" and "Disabled" share
        // a row and are both checked, so each button is made independent.
        button->setAutoExclusive(false);
        button->setChecked(on);
        button->setEnabled(enabled);
        return button;
    };
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row({check(QStringLiteral("Off"), Qt::Unchecked), check(QStringLiteral("On"), Qt::Checked),
                           check(QStringLiteral("Some"), Qt::PartiallyChecked),
                           check(QStringLiteral("Disabled"), Qt::Checked, false)}));
    layout->addWidget(row({radio(QStringLiteral("Off"), false), radio(QStringLiteral("On"), true),
                           radio(QStringLiteral("Disabled"), true, false)}));
    return column;
}

QWidget *slidersAndFields()
{
    const auto slider = [](int value, bool enabled) {
        auto *s = new QSlider(Qt::Horizontal);
        // The range comes before the value because setValue() clamps to the range in force. With 0
        // to 100, a value of 35 stands at 35 percent of the track.
        s->setRange(0, 100);
        s->setValue(value);
        s->setEnabled(enabled);
        s->setFixedWidth(180);
        return s;
    };
    const auto field = [](const QString &text, const QString &placeholder, bool enabled) {
        auto *f = new QLineEdit(text);
        // A placeholder is visible only while the field is empty, so of the three fields below
        // just the second, which has no text, shows one.
        f->setPlaceholderText(placeholder);
        f->setEnabled(enabled);
        f->setFixedWidth(150);
        return f;
    };
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row({slider(35, true), slider(70, false)}));
    layout->addWidget(
        row({field(QStringLiteral("Evening Show"), {}, true), field({}, QStringLiteral("Folder name"), true),
             field(QStringLiteral("Disabled"), {}, false)}));
    return column;
}

QWidget *scrollingList()
{
    auto *area = new QScrollArea;
    area->setFixedSize(220, 120);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    for (int i = 1; i <= 12; ++i)
        layout->addWidget(new ElidedLabel(QStringLiteral("Row %1").arg(i)));
    // Follows the filling of the layout: the area does not resize its widget by default, so the
    // content takes its size from the size hint at this point. Rows added later would not enlarge
    // it.
    area->setWidget(content);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Follows setWidget() because the bar clamps the value to its range, which depends on the
    // height of the content.
    area->verticalScrollBar()->setValue(40);
    return area;
}

// A menu drawn in place, as it looks while open, its second entry under
// the pointer.
QWidget *openMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // Replaces the pop-up window type that a QMenu starts with, so the menu becomes an ordinary
    // child that a layout can place beside the other controls.
    menu->setWindowFlags(Qt::Widget);
    QAction *grid = menu->addAction(QStringLiteral("Show Grid"));
    grid->setCheckable(true);
    grid->setChecked(true);
    QAction *snap = menu->addAction(QStringLiteral("Snap to Grid"));
    snap->setCheckable(true);
    menu->addSeparator();
    // An action group is exclusive by default, so the two sizes act as a choice of one. The test
    // on the first character checks "40 px" and leaves "20 px" unchecked.
    auto *sizes = new QActionGroup(menu);
    for (const QString &size : {QStringLiteral("20 px"), QStringLiteral("40 px")}) {
        QAction *action = menu->addAction(size);
        action->setCheckable(true);
        action->setChecked(size.startsWith(u'4'));
        sizes->addAction(action);
    }
    menu->addSeparator();
    QAction *copy = menu->addAction(QStringLiteral("Copy"));
    copy->setShortcut(QKeySequence::Copy);
    QAction *paste = menu->addAction(QStringLiteral("Paste"));
    paste->setShortcut(QKeySequence::Paste);
    paste->setEnabled(false);
    // The submenu is there for the look of its row in the parent menu; it stays closed in the
    // gallery.
    menu->addMenu(QStringLiteral("More"))->addAction(QStringLiteral("Nothing"));
    // Measured in the application style before an entry is highlighted.
    menu->ensurePolished();
    menu->setActiveAction(snap);
    return menu;
}

// Fills the column from top to bottom. makeRoot() hands ownership to the caller and passes the
// layout out through the pointer, so whatever is added to the column ends up owned by the root.
std::unique_ptr<QWidget> stockGallery()
{
    QBoxLayout *column = nullptr;
    std::unique_ptr<QWidget> root = gallery::makeRoot(&column);
    column->addWidget(gallery::sectionTitle(QStringLiteral("Pop-ups")));
    column->addWidget(popUps());
    column->addWidget(gallery::sectionTitle(QStringLiteral("Check boxes and radio buttons")));
    column->addWidget(indicators());
    column->addWidget(gallery::sectionTitle(QStringLiteral("Sliders and text fields")));
    column->addWidget(slidersAndFields());
    column->addWidget(gallery::sectionTitle(QStringLiteral("Scroll bar, menu and pop-up list")));
    auto *open = new QHBoxLayout;
    open->setSpacing(24);
    open->addWidget(scrollingList(), 0, Qt::AlignTop);
    // The menu gets the root as its parent at once; the layout then only positions it. Top
    // alignment lets the list, the menu and the picture keep their own heights.
    open->addWidget(openMenu(root.get()), 0, Qt::AlignTop);
    open->addWidget(openPopUpList(), 0, Qt::AlignTop);
    open->addStretch(1);
    column->addLayout(open);
    column->addWidget(gallery::sectionTitle(QStringLiteral("Dialog buttons")));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    column->addWidget(buttons, 0, Qt::AlignLeft);
    column->addStretch(1);
    return root;
}

// Constructed during static initialisation, when there may be no QApplication yet and widgets
// cannot be made. It therefore holds a function, and the gallery is built only when that is
// called. The context is ignored, as these controls need no services from it.
const ScreenshotRegistration registration({
    ScreenshotView{QStringLiteral("controls.stock"),
                   QStringLiteral("Qt's own controls in the application style: pop-ups and their lists, check "
                                  "boxes, radio buttons, sliders, text fields, a scroll bar, a menu, dialog buttons"),
                   860,
                   {},
                   [](ScreenshotContext &) { return stockGallery(); }},
});

} // namespace

} // namespace quorvel
