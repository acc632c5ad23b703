/*
 * Shows a template's status as a pill and action buttons, built three times over in different
 * layouts that sit in one FitContainer. setState stores the state and pushes it into each layout,
 * so whichever one is showing is up to date; TemplateEditorStatus decides the texts, the colours
 * and which buttons are enabled or shown. A click in any layout comes out as the same triggered
 * signal with its action.
 */
#include "Quorvel/editor/EditorStatusHeader.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/FitContainer.h"
#include "Quorvel/controls/FlowLayout.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/GlassFrame.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SymbolView.h"
#include "Quorvel/controls/TextStyles.h"

#include <QBoxLayout>

namespace quorvel {

namespace {

// Must stay in the enum's order: makeForm appends buttons by this list, apply pairs them by
// position and button() indexes them with int(action), so saveAs has to be at 2 in each.
constexpr EditorStatusHeader::Action allActions[]
    = {EditorStatusHeader::Action::revert, EditorStatusHeader::Action::save, EditorStatusHeader::Action::saveAs,
       EditorStatusHeader::Action::goLive};

TemplateEditorStatus::Button buttonState(EditorStatusHeader::Action action, const TemplateEditorStatus::State &state)
{
    switch (action) {
    case EditorStatusHeader::Action::revert:
        return TemplateEditorStatus::revert(state);
    case EditorStatusHeader::Action::save:
        return TemplateEditorStatus::save(state);
    case EditorStatusHeader::Action::saveAs:
        return TemplateEditorStatus::saveAs(state);
    case EditorStatusHeader::Action::goLive:
        // goLive leaves the switch for the return below, which gives the function a value on every
        // path.
        break;
    }
    return TemplateEditorStatus::goLive(state);
}

} // namespace

EditorStatusHeader::EditorStatusHeader(QWidget *parent) : QWidget(parent), m_forms(new FitContainer(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_forms);

    for (int kind = 0; kind < 3; ++kind) {
        auto *form = new QWidget;
        Form parts = makeForm(form, kind == 0);
        if (kind < 2) {
            auto *row = new QHBoxLayout(form);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(8);
            row->addWidget(parts.pill, 0, Qt::AlignVCenter);
            // With the spacing of 8 on both sides, the pill and the buttons stay at least 28
            // apart; in a wider header the spacer takes up the extra room.
            row->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
            for (GlassButton *button : parts.buttons)
                row->addWidget(button, 0, Qt::AlignVCenter);
        } else {
            auto *flow = new FlowLayout(form, 8, 8);
            flow->setContentsMargins(0, 0, 0, 0);
            flow->addWidget(parts.pill);
            for (GlassButton *button : parts.buttons)
                flow->addWidget(button);
        }
        // The parts and the form are added together, so an index in m_formParts is also the
        // container's index, which button() and pillText() depend on.
        m_formParts.append(parts);
        m_forms->addForm(form);
    }
    // The buttons were made without text or symbol; a default state fills them in.
    setState({});
}

EditorStatusHeader::Form EditorStatusHeader::makeForm(QWidget *parent, bool titles)
{
    Form form;
    form.titles = titles;
    form.pill = new GlassFrame(GlassFrame::Shape::capsule, 0, parent);
    // As wide as its text, narrower (the text cut at the end) when room is short.
    form.pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *pillRow = new QHBoxLayout(form.pill);
    pillRow->setContentsMargins(12, 7, 12, 7);
    pillRow->setSpacing(6);
    form.icon = new SymbolView({}, UiColorRole::green, form.pill);
    form.icon->setTextSize(TextStyles::pixelSize(UiTextStyle::callout));
    pillRow->addWidget(form.icon, 0, Qt::AlignVCenter);
    form.text = new ElidedLabel({}, form.pill);
    form.text->setTextStyle(UiTextStyle::callout);
    form.text->setRole(UiColorRole::secondaryLabel);
    pillRow->addWidget(form.text, 1, Qt::AlignVCenter);
    for (Action action : allActions) {
        auto *button = new GlassButton({}, parent);
        connect(button, &QPushButton::clicked, this, [this, action] { emit triggered(action); });
        form.buttons.append(button);
    }
    return form;
}

void EditorStatusHeader::apply(Form &form)
{
    const TemplateEditorStatus::Pill pill = TemplateEditorStatus::pill(m_state);
    form.icon->setSymbol(pill.symbol);
    form.icon->setRole(pill.color);
    form.text->setText(pill.text);
    form.pill->setToolTip(pill.help);
    const UiPalette &palette = UiColors::of(this);
    for (qsizetype i = 0; i < form.buttons.size(); ++i) {
        GlassButton *button = form.buttons[i];
        const TemplateEditorStatus::Button state = buttonState(allActions[i], m_state);
        // The forms without titles leave the text empty; the accessible name below still carries
        // the title.
        button->setText(form.titles ? PlainText::mnemonicSafe(state.title) : QString());
        button->setSymbol(state.symbol);
        button->setAccessibleName(state.title);
        button->setToolTip(state.help);
        button->setEnabled(state.enabled);
        button->setProminent(state.prominent);
        // An empty tint is passed on too, or a colour from an earlier state would stay.
        button->setTint(state.tint ? std::optional<QColor>(palette.fill(*state.tint)) : std::nullopt);
        button->setVisible(state.shown);
    }
}

void EditorStatusHeader::setState(const TemplateEditorStatus::State &state)
{
    m_state = state;
    for (Form &form : m_formParts)
        apply(form);
}

GlassButton *EditorStatusHeader::button(Action action) const
{
    // A negative index counts as the first form. value() yields null for a form or action out of
    // range.
    const int index = std::max(0, m_forms->currentIndex());
    return m_formParts.value(index).buttons.value(int(action));
}

QString EditorStatusHeader::pillText() const
{
    const int index = std::max(0, m_forms->currentIndex());
    return m_formParts.value(index).text ? m_formParts.value(index).text->text() : QString();
}

} // namespace quorvel
