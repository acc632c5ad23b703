/*
 * Asks for a folder name and hands the text, just as typed, to a callback, which is left to judge
 * it. The committing button and Return both end in commit(), which runs the callback and then
 * accepts the dialog. Cancel goes straight to reject(), so the callback stays untouched.
 */
#include "Quorvel/editor/sidebar/FolderNameDialog.h"

#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/GlassStyle.h"
#include "Quorvel/controls/TextStyles.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace quorvel {

FolderNameDialog::FolderNameDialog(const QString &title, const QString &commitTitle, const QString &text,
                                   Commit onCommit, QWidget *parent)
    : QDialog(parent), m_onCommit(std::move(onCommit))
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(320);
    GlassStyle::setCompactDefault(this, false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto *heading = new QLabel(title, this);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(TextStyles::font(UiTextStyle::headline));
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);

    m_field = new QLineEdit(text, this);
    m_field->setPlaceholderText(QStringLiteral("Folder name"));
    m_field->setFont(TextStyles::font(UiTextStyle::body));
    m_field->setMinimumHeight(28);
    column->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new GlassButton(QStringLiteral("Cancel"), this);
    // Push buttons in a QDialog are auto-default, so a focused Cancel would otherwise take Return
    // away from the committing button.
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_cancel);
    m_commit = new GlassButton(commitTitle, this);
    m_commit->setProminent(true);
    m_commit->setDefault(true);
    buttons->addWidget(m_commit);
    column->addLayout(buttons);

    // The field's own returnPressed stays unconnected: Return presses the
    // default button, so one Return commits once.
    connect(m_commit, &QPushButton::clicked, this, &FolderNameDialog::commit);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_field->setFocus();
    // With the old name selected, typing replaces it.
    m_field->selectAll();
}

void FolderNameDialog::commit()
{
    if (m_committed)
        return;
    // Set before the callback runs, so a second call is ignored even if it comes from within the
    // callback.
    m_committed = true;
    if (m_onCommit)
        m_onCommit(m_field->text());
    accept();
}

} // namespace quorvel
