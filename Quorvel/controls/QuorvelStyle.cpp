/*
 * Sits on top of Fusion and answers Qt's style calls for the controls the application draws in its
 * own way. Each override picks by element, checks the option's type, hands over to the matching
 * look class and otherwise falls through to the base style. Measuring and painting arrive as
 * separate calls, so the tests that choose a look, such as isPopUp and isStockButton, must agree
 * between them. polish prepares widgets before they are shown: wheel guarding, menu windows and
 * the palettes of pop-up lists.
 */
#include "Quorvel/controls/QuorvelStyle.h"

#include "Quorvel/controls/ComboBoxLook.h"
#include "Quorvel/controls/FieldLook.h"
#include "Quorvel/controls/IndicatorLook.h"
#include "Quorvel/controls/MaterialSurface.h"
#include "Quorvel/controls/MenuLook.h"
#include "Quorvel/controls/PushButtonLook.h"
#include "Quorvel/controls/ScrollBarLook.h"
#include "Quorvel/controls/SliderLook.h"
#include "Quorvel/controls/UiColors.h"
#include "Quorvel/controls/WheelGuard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

namespace quorvel {

namespace {

// The window of a pop-up's list (private to Qt, found as the view's parent).
QWidget *popupWindowOf(const QComboBox *combo)
{
    // QComboBox builds its list on the first call of view(), so asking for the window can also
    // create it. A null combo box gives null.
    QAbstractItemView *view = combo ? combo->view() : nullptr;
    return view ? view->parentWidget() : nullptr;
}

// The menu or pop-up list whose window a style call is about.
const QWidget *menuWindow(const QWidget *widget)
{
    // Calls about a pop-up's list come with the combo box as their widget, but the shadow and the
    // mask belong to the list's window. Other widgets, null included, are returned as they are.
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return popupWindowOf(combo);
    return widget;
}

bool isPopUp(const QStyleOption *option)
{
    // The cast gives null for a null option or one of another type. After a true result callers
    // may therefore cast the same option again and dereference it unchecked.
    const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option);
    return combo && ComboBoxLook::handles(*combo);
}

// A call without a widget counts as a stock button, since there is no class to test.
bool isStockButton(const QWidget *widget)
{
    // The application's own buttons paint themselves; only Qt's dialogs'
    // buttons come here.
    return !widget || qobject_cast<const QPushButton *>(widget);
}

} // namespace

// The proxy takes ownership of the Fusion style created here.
QuorvelStyle::QuorvelStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("quorvel"));
}

bool QuorvelStyle::isDark(const QPalette &palette)
{
    return UiColors::forPalette(palette).dark;
}

QPalette QuorvelStyle::palette(bool dark)
{
    const UiPalette &ui = dark ? UiColors::dark() : UiColors::light();
    const QColor window = ui.window;
    // Each label colour is laid over the background it is read on, which is why window text, field
    // text and tooltip text are worked out separately.
    const QColor text = UiColors::over(ui.primaryLabel, window);
    const QColor fieldText = UiColors::over(ui.primaryLabel, ui.fieldBase);
    const QColor card = MaterialSurface::opaqueColor(ui, UiMaterial::card);
    // This constructor derives a full palette from one colour, so roles not set below still have a
    // usable value.
    QPalette p(window);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, ui.fieldBase);
    p.setColor(QPalette::AlternateBase, UiColors::over(ui.separator, ui.fieldBase));
    p.setColor(QPalette::Text, fieldText);
    p.setColor(QPalette::PlaceholderText, UiColors::over(ui.secondaryLabel, ui.fieldBase));
    p.setColor(QPalette::Button, card);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, ui.accentFill);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, ui.accent);
    p.setColor(QPalette::LinkVisited, ui.accent);
    p.setColor(QPalette::ToolTipBase, card);
    p.setColor(QPalette::ToolTipText, UiColors::over(ui.primaryLabel, card));
    // The bevel shades Fusion still draws with (frames, splitters).
    p.setColor(QPalette::Light, dark ? window.lighter(160) : Qt::white);
    p.setColor(QPalette::Midlight, dark ? window.lighter(130) : window.lighter(106));
    // darker(125) divides the colour's brightness by 1.25, so 250 becomes 200; lighter(115)
    // multiplies it by 1.15.
    p.setColor(QPalette::Mid, dark ? window.lighter(115) : window.darker(125));
    p.setColor(QPalette::Dark, dark ? window.darker(150) : window.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    const QColor faded = UiColors::over(ui.tertiaryLabel, window);
    // setColor without a group writes all groups, so the disabled colours have to come after the
    // general ones or they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, faded);
    p.setColor(QPalette::Disabled, QPalette::Highlight, ui.greyFill);
    return p;
}

QPalette QuorvelStyle::standardPalette() const
{
    return palette(false);
}

// The incoming palette is read once, for light or dark, and then replaced whole; other colours set
// in it do not survive.
void QuorvelStyle::polish(QPalette &palette)
{
    // The desktop says light or dark; the colours are the table's.
    palette = QuorvelStyle::palette(isDark(palette));
}

void QuorvelStyle::polish(QWidget *widget)
{
    // The base goes first, so that what is set below has the last word.
    QProxyStyle::polish(widget);
    if (WheelGuard::wants(widget))
        WheelGuard::guard(widget);
    if (auto *menu = qobject_cast<QMenu *>(widget))
        MenuLook::prepareWindow(menu);
    if (auto *combo = qobject_cast<QComboBox *>(widget); combo && !combo->isEditable()) {
        // Its list's window is made now, so that it can still be made
        // translucent; its entries lie on the card it paints.
        if (QWidget *popup = popupWindowOf(combo)) {
            MenuLook::prepareWindow(popup);
            if (MenuLook::hasShadow(popup)) {
                const int room = MenuLook::shadowRoom;
                // The margins keep the list off the shadow: with 10 pixels on each side, a window
                // 200 wide leaves 180 for its list. subControlRect passes the same room when it
                // places the window.
                popup->setContentsMargins(room, room, room, room);
            } else {
                // Cut to its rounded shape, it paints no card: its own
                // background is the card's colour.
                QPalette card = popup->palette();
                card.setColor(QPalette::Window, MenuLook::cardColor(UiColors::forPalette(card)));
                popup->setPalette(card);
            }
        }
    }
    // The list's window is a private Qt class that cannot be named in a cast, so it is recognised
    // by its class name. If that name did not match, the view would keep its ordinary background.
    if (auto *view = qobject_cast<QAbstractItemView *>(widget);
        view && view->parentWidget() && view->parentWidget()->inherits("QComboBoxPrivateContainer")) {
        // Qt fills each entry with the window colour: the card's.
        QPalette card = view->palette();
        card.setColor(QPalette::Window, MenuLook::cardColor(UiColors::forPalette(card)));
        // The view must not fill its own background, or it would cover the rounded card painted by
        // the window behind it.
        card.setColor(QPalette::Base, Qt::transparent);
        view->setPalette(card);
        view->viewport()->setAutoFillBackground(false);
    }
}

void QuorvelStyle::unpolish(QWidget *widget)
{
    // Called without asking wants, so release must also cope with widgets that polish did not
    // guard.
    WheelGuard::release(widget);
    QProxyStyle::unpolish(widget);
}

int QuorvelStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return ScrollBarLook::extent;
    case PM_ScrollBarSliderMin:
        return ScrollBarLook::minimumHandle;
    case PM_MenuPanelWidth:
        return MenuLook::panelWidth(widget);
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return MenuLook::padding;
    // With a shadow this is 2 * 10 + 5 = 25 pixels, one shadow room for each of the two cards;
    // without one it is 5.
    case PM_SubMenuOverlap:
        // The cards of a menu and its submenu meet, their shadows overlap.
        return MenuLook::hasShadow(widget) ? 2 * MenuLook::shadowRoom + MenuLook::padding : MenuLook::padding;
    // One edge for all four keeps check boxes and radio buttons square and equal in size.
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return IndicatorLook::edge;
    case PM_SliderThickness:
        return SliderLook::thickness;
    case PM_SliderLength:
    case PM_SliderControlThickness:
        return SliderLook::knob;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int QuorvelStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                            QStyleHintReturn *returnData) const
{
    switch (hint) {
    // With 1, Qt lays out and draws the list's entries as menu items. That is why CT_MenuItem and
    // CE_MenuItem also arrive with a combo box as their widget.
    case SH_ComboBox_Popup:
        if (isPopUp(option))
            return 1;
        break;
    case SH_ComboBox_PopupFrameStyle:
        return QFrame::NoFrame;
    // Scroll bars stay in place instead of fading out over the content.
    case SH_ScrollBar_Transient:
        return 0;
    case SH_DialogButtonBox_ButtonsHaveIcons:
        // Dialog buttons are glass capsules with their titles, as ours are.
        return 0;
    case SH_Menu_Mask: {
        // Without a shadow the rounded corners are cut from the window.
        const QWidget *window = menuWindow(widget);
        // A menu embedded in another widget is not a window and gets no mask. Without an option
        // there is no rect to shape one from.
        if (!window || !window->isWindow() || MenuLook::hasShadow(window) || !option)
            return 0;
        // returnData may be null or of another type; then only the answer 1 is given and no region
        // is filled in.
        if (auto *mask = qstyleoption_cast<QStyleHintReturnMask *>(returnData))
            mask->region = MenuLook::mask(option->rect, window);
        return 1;
    }
    default:
        break;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect QuorvelStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                                   const QWidget *widget) const
{
    if (control == CC_ComboBox && isPopUp(option)) {
        const auto &combo = *qstyleoption_cast<const QStyleOptionComboBox *>(option);
        // The room has to equal the margins polish gave the window, as both stand for the same
        // strip of shadow.
        if (subControl == SC_ComboBoxListBoxPopup)
            return ComboBoxLook::popupRect(combo, widget,
                                           MenuLook::hasShadow(menuWindow(widget)) ? MenuLook::shadowRoom : 0);
        return ComboBoxLook::subControlRect(subControl, combo, widget);
    }
    // Qt also uses these rects to find what the mouse is over. They come from the class that
    // paints the bar, so that the handle is grabbed where it is drawn.
    if (control == CC_ScrollBar) {
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option))
            return ScrollBarLook::subControlRect(subControl, *bar);
    }
    if (control == CC_Slider) {
        if (const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option))
            return SliderLook::subControlRect(subControl, *slider);
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QSize QuorvelStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                                     const QWidget *widget) const
{
    switch (type) {
    case CT_ComboBox:
        if (isPopUp(option))
            return ComboBoxLook::sizeFromContents(*qstyleoption_cast<const QStyleOptionComboBox *>(option), contents,
                                                  widget);
        break;
    case CT_MenuItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            // A pop-up's list passes the size of its whole row, not of the
            // entry: the entry is measured from its text.
            const bool fromList = qobject_cast<const QComboBox *>(widget);
            return MenuLook::itemSize(*item, fromList ? QSize() : contents);
        }
        break;
    // A button with an icon is left to Fusion here and in drawControl. If only one of the two
    // tests changed, a button would be measured in one look and painted in the other.
    case CT_PushButton:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
            button && isStockButton(widget) && button->icon.isNull())
            return PushButtonLook::size(*button, contents);
        break;
    default:
        break;
    }
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

QRect QuorvelStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    QRect rect = QProxyStyle::subElementRect(element, option, widget);
    // Text keeps clear of a field's rounded corners.
    if (element == SE_LineEditContents) {
        // A line edit with its frame turned off reports a line width of 0. It has no rounded
        // corners to avoid and keeps the base's rect.
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option); frame && frame->lineWidth > 0)
            rect.adjust(FieldLook::textInset, 0, -FieldLook::textInset, 0);
    }
    return rect;
}

void QuorvelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox:
    case PE_IndicatorItemViewItemCheck:
        IndicatorLook::paintCheckBox(*painter, *option);
        return;
    case PE_IndicatorRadioButton:
        IndicatorLook::paintRadioButton(*painter, *option);
        return;
    case PE_PanelMenu:
        MenuLook::paintPanel(*painter, *option, menuWindow(widget));
        return;
    // Returning without the base keeps Fusion's own frame off the card that PE_PanelMenu paints.
    case PE_FrameMenu:
        return;
    case PE_PanelLineEdit:
        // Frameless line edits, such as those placed inside other controls, go to the base and get
        // no field background of their own.
        if (const auto *panel = qstyleoption_cast<const QStyleOptionFrame *>(option); panel && panel->lineWidth > 0) {
            FieldLook::paint(*painter, *option);
            return;
        }
        break;
    case PE_FrameLineEdit:
        return;
    case PE_FrameFocusRect:
        // Buttons and pop-ups draw their own focus ring.
        if (qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QComboBox *>(widget))
            return;
        break;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void QuorvelStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    switch (element) {
    case CE_MenuItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            // A pop-up's rows span its card; they get the menus' side margins.
            QStyleOptionMenuItem inset = *item;
            // The option is const, so the row is narrowed on a copy: a row 200 wide is painted 190
            // wide, with 5 pixels free at each side.
            if (qobject_cast<const QComboBox *>(widget))
                inset.rect.adjust(MenuLook::padding, 0, -MenuLook::padding, 0);
            MenuLook::paintItem(*painter, inset);
            return;
        }
        break;
    case CE_MenuEmptyArea:
        // The card behind is painted already.
        return;
    case CE_Splitter: {
        // A hairline between columns, no grip.
        const UiPalette &palette = UiColors::forPalette(option->palette);
        // The whole rect is filled, so the line is only as thin as the splitter's handle width.
        painter->fillRect(option->rect, UiColors::over(palette.separator, palette.window));
        return;
    }
    case CE_ComboBoxLabel:
        if (isPopUp(option)) {
            ComboBoxLook::paintLabel(*painter, *qstyleoption_cast<const QStyleOptionComboBox *>(option), widget);
            return;
        }
        break;
    // Qt draws a push button as bevel, label and focus frame in separate calls. The first two are
    // taken here; the frame is dropped in drawPrimitive because paintBevel draws the ring.
    case CE_PushButtonBevel:
    case CE_PushButtonLabel:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
            button && isStockButton(widget) && button->icon.isNull()) {
            if (element == CE_PushButtonBevel)
                PushButtonLook::paintBevel(*painter, *button);
            else
                PushButtonLook::paintLabel(*painter, *button);
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void QuorvelStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                      const QWidget *widget) const
{
    // The box's text is not part of this call: Qt asks for it afterwards as CE_ComboBoxLabel,
    // which must pass the same isPopUp test or the two looks would mix.
    if (control == CC_ComboBox && isPopUp(option)) {
        ComboBoxLook::paint(*painter, *qstyleoption_cast<const QStyleOptionComboBox *>(option), widget);
        return;
    }
    if (control == CC_ScrollBar) {
        if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            ScrollBarLook::paint(*painter, *bar);
            return;
        }
    }
    if (control == CC_Slider) {
        if (const auto *slider = qstyleoption_cast<const QStyleOptionSlider *>(option)) {
            SliderLook::paint(*painter, *slider);
            return;
        }
    }
    // Whatever was not taken above, such as spin boxes and tool buttons, is drawn by Fusion with
    // the palette built here.
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

} // namespace quorvel
