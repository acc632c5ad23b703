/*
 * Asks for a template name and hands the trimmed result to the callback given at construction. The
 * typed text passes through TemplateEditorStatus::committedName twice: on each change to enable or
 * disable Save, and again in commit(). A click on Save, or Return through the default button,
 * leads to commit(), which runs the callback and then accepts the dialog. Cancel and Esc reject it
 * without calling back.
 */
#include "Quorvel/editor/SaveAsSheet.h"

#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/GlassStyle.h"
#include "Quorvel/controls/TextStyles.h"
#include "Quorvel/controls/UiColors.h"
#include "Quorvel/editor/TemplateEditorStatus.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace quorvel {

namespace {

// Plain text is set explicitly because a QLabel otherwise guesses the format and could render a
// text with tags as rich text.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

SaveAsSheet::SaveAsSheet(const QString &name, bool isBuiltIn, SaveAction onSave, QWidget *parent)
    : QDialog(parent), m_onSave(std::move(onSave))
{
    setWindowTitle(QStringLiteral("Save as New Template"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(440);
    GlassStyle::setCompactDefault(this, false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);

    QLabel *title = plainLabel(QStringLiteral("Save as New Template"), this);
    title->setFont(TextStyles::font(UiTextStyle::title3, QFont::DemiBold));
    column->addWidget(title);

    QLabel *explanationLabel = plainLabel(explanation(isBuiltIn), this);
    explanationLabel->setFont(TextStyles::font(UiTextStyle::callout));
    QPalette secondary = explanationLabel->palette();
    secondary.setColor(QPalette::WindowText, UiColors::of(this).secondaryLabel);
    explanationLabel->setPalette(secondary);
    column->addWidget(explanationLabel);

    m_field = new QLineEdit(name, this);
    m_field->setPlaceholderText(QStringLiteral("Template name"));
    m_field->setToolTip(QStringLiteral("The name shown in the panel and the template list"));
    m_field->setFont(TextStyles::font(UiTextStyle::body));
    m_field->setMinimumHeight(30);
    column->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new GlassButton(QStringLiteral("Cancel"), this);
    m_cancel->setToolTip(QStringLiteral("Close without saving"));
    // An auto-default button takes over the default role while it has the focus. With that off,
    // Return still goes to Save when Cancel is focused.
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    m_save = new GlassButton(QStringLiteral("Save"), this);
    m_save->setProminent(true);
    m_save->setToolTip(QStringLiteral("Create the new template"));
    m_save->setDefault(true);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    // Return reaches the dialog's default button; the field's own
    // returnPressed is left unconnected, so one Return commits once.
    connect(m_save, &QPushButton::clicked, this, &SaveAsSheet::commit);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        updateSaveButton();
        emit nameEdited(text);
    });
    // The field got its first text before textChanged was connected, so Save's state has to be
    // worked out once here. The button must exist by now, since updateSaveButton() uses it.
    updateSaveButton();
    m_field->setFocus();
    // With the whole proposed name selected, typing replaces it at once.
    m_field->selectAll();
}

// The text as typed; commit() passes on the trimmed form, so the two can differ.
QString SaveAsSheet::name() const
{
    return m_field->text();
}

QString SaveAsSheet::explanation(bool isBuiltIn)
{
    return isBuiltIn ? QStringLiteral("Built-in templates can\u2019t be overwritten, so your changes will be saved as "
                                      "a new template. The original stays as it was.")
                     : QStringLiteral("Saves the current design as a separate template. The original is left as it "
                                      "was last saved.");
}

void SaveAsSheet::updateSaveButton()
{
    m_save->setEnabled(!TemplateEditorStatus::committedName(m_field->text()).isEmpty());
}

// Public, so it can be called while Save is disabled; the empty check is therefore repeated here.
// Without a callback the sheet just closes.
void SaveAsSheet::commit()
{
    const QString trimmed = TemplateEditorStatus::committedName(m_field->text());
    if (trimmed.isEmpty() || m_committed)
        return;
    // Set before the callback, so a second commit that arrives while it runs returns early. The
    // sheet must survive the callback, because accept() follows.
    m_committed = true;
    if (m_onSave)
        m_onSave(trimmed);
    accept();
}

} // namespace quorvel
