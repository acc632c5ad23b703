/*
 * Edits a template's name, shortcut and cross-fade, and shows the name read-only when the template
 * is built in. Two sources feed it: the name and the cross-fade come from the template lens and
 * are written back through it, while the shortcut is read from and written to the template list by
 * template ID. refresh() combines both, and picks which of the two name rows is visible. The
 * constructor builds both rows up front, so switching between them needs no rebuilding.
 */
#include "Quorvel/inspector/TemplatePropertiesSection.h"

#include "Quorvel/app/HotkeyControl.h"
#include "Quorvel/app/TemplateList.h"
#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/HotkeyRecorder.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/controls/SliderRow.h"
#include "Quorvel/controls/SymbolView.h"
#include "Quorvel/editor/ModelTemplateBinding.h"
#include "Quorvel/inspector/InspectorKit.h"
#include "Quorvel/inspector/InspectorMetrics.h"
#include "Quorvel/inspector/InspectorRules.h"
#include "Quorvel/inspector/InspectorSection.h"

#include <QBoxLayout>
#include <QLineEdit>

namespace quorvel {

// The list and the hotkey control are held by reference, and the recorder's callback refers to the
// control too, so both must outlive this section.
TemplatePropertiesSection::TemplatePropertiesSection(TemplateList &list, HotkeyControl &hotkeys,
                                                     const TemplateLens &lens, QWidget *parent)
    : InspectorPart(parent),
      m_list(list),
      m_hotkeys(hotkeys),
      m_lens(lens),
      m_section(new InspectorSection(InspectorRules::templateHeader, this)),
      m_nameField(new QLineEdit),
      m_lockRow(new QWidget),
      m_lockedName(new ElidedLabel),
      m_recorder(new HotkeyRecorder(hotkeys.hotkeyCenter(), [&hotkeys] { hotkeys.registerHotkeys(); })),
      m_crossFade(new SliderRow(
          {InspectorRules::crossFadeTitle, 0, 3, 0.1, QStringLiteral("s"), 1, InspectorRules::crossFadeHelp}))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);

    m_nameField->setAccessibleName(InspectorRules::nameTitle);
    m_nameField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_nameField->setMinimumWidth(60);
    m_nameRow = InspectorKit::labelled(InspectorRules::nameTitle, m_nameField, InspectorRules::nameHelp);
    m_section->addRow(m_nameRow);

    // A built-in template's name, shown but not editable.
    auto *lockLayout = new QHBoxLayout(m_lockRow);
    lockLayout->setContentsMargins(0, 0, 0, 0);
    lockLayout->setSpacing(InspectorMetrics::labelGap);
    auto *lockTitle = new ElidedLabel(InspectorRules::nameTitle);
    lockTitle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lockLayout->addWidget(lockTitle, 0, Qt::AlignVCenter);
    // The stretch takes the spare width, keeping the title at the left and the lock symbol and
    // name at the right.
    lockLayout->addStretch(1);
    lockLayout->addWidget(new SymbolView(QStringLiteral("lock.fill"), UiColorRole::secondaryLabel), 0,
                          Qt::AlignVCenter);
    m_lockedName->setRole(UiColorRole::secondaryLabel);
    m_lockedName->setElideMode(Qt::ElideRight);
    m_lockedName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Unlike the fixed title, the name may become narrower than its hint, which lets a long one be
    // elided at its end.
    m_lockedName->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    lockLayout->addWidget(m_lockedName, 0, Qt::AlignVCenter);
    m_lockRow->setToolTip(PlainText::toolTip(InspectorRules::lockedNameHelp));
    // Hidden until refresh() has found out whether the template is built in.
    m_lockRow->hide();
    m_section->addRow(m_lockRow);

    // The check captures the control's address and the template's ID instead of this. The ID lets
    // the rule tell which template the hotkey is meant for.
    m_recorder->setConflictCheck([hotkeys = &m_hotkeys, id = m_lens.templateID()](const Hotkey &hotkey) {
        return InspectorRules::hotkeyConflict(*hotkeys, id, hotkey);
    });
    auto *shortcutRow = InspectorKit::labelled(InspectorRules::shortcutTitle, m_recorder, InspectorRules::shortcutHelp);
    m_section->addRow(shortcutRow);

    InspectorKit::clickFocus(m_crossFade);
    m_section->addRow(m_crossFade);

    // QLineEdit emits textEdited for user edits but not for setText, so a name set by code does
    // not come back as an edit.
    connect(m_nameField, &QLineEdit::textEdited, this,
            [lens = m_lens](const QString &text) { lens.edit([&text](Template &tpl) { tpl.name = text; }); });
    connect(m_recorder, &HotkeyRecorder::hotkeyEdited, this,
            [list = &m_list, id = m_lens.templateID()](const std::optional<Hotkey> &hotkey) {
                InspectorRules::setHotkey(*list, id, hotkey);
            });
    connect(m_crossFade, &SliderRow::valueEdited, this, [lens = m_lens](double seconds) {
        lens.edit([seconds](Template &tpl) { tpl.transitionDuration = seconds; });
    });
    refresh();
}

void TemplatePropertiesSection::refresh()
{
    // A missing template is shown as an empty one instead of returning early, so the previous
    // template's name and cross-fade do not linger.
    const Template tpl = m_lens.read().value_or(ModelTemplateBinding::emptyTemplate());
    const bool builtIn = InspectorRules::isBuiltIn(m_list, m_lens.templateID());
    // The two visibilities are opposites, so exactly one name row is shown.
    m_nameRow->setVisible(!builtIn);
    m_lockRow->setVisible(builtIn);
    // Both rows get the name whichever is visible.
    InspectorKit::showText(m_nameField, tpl.name);
    m_lockedName->setText(tpl.name);
    // Taken from the list and not from tpl, so the recorder shows the saved shortcut even where
    // the draft read above differs.
    m_recorder->setHotkey(InspectorRules::savedHotkey(m_list, m_lens.templateID()));
    InspectorKit::showValue(m_crossFade, tpl.transitionDuration);
    m_section->setFooter(InspectorRules::templateFooter(builtIn));
}

} // namespace quorvel
