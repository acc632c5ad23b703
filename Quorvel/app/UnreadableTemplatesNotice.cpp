/*
 * Turns the store's report of templates it could not read into a headline and details. Two facts
 * steer the words: whether the whole list or only some entries were lost, and whether a backup
 * path is given.
 */
#include "Quorvel/app/UnreadableTemplatesNotice.h"

#include <QDir>

namespace quorvel {

UnreadableTemplatesNotice UnreadableTemplatesNotice::from(const UnreadableTemplates &unreadable)
{
    UnreadableTemplatesNotice notice;
    notice.title = QStringLiteral("Quorvel");
    QString what;
    if (unreadable.wholeList()) {
        notice.text = QStringLiteral("Your saved templates couldn\u2019t be read.");
        what = QStringLiteral("Quorvel started with its built-in templates.");
    } else {
        // A count of 1 has its own wording here and in the sentence after it; 3 gives "3 of your
        // saved templates" and "They were left out".
        notice.text = unreadable.count == 1
            ? QStringLiteral("1 of your saved templates couldn\u2019t be read.")
            : QStringLiteral("%1 of your saved templates couldn\u2019t be read.").arg(unreadable.count);
        what = unreadable.count == 1 ? QStringLiteral("It was left out; the other templates are there as usual.")
                                     : QStringLiteral("They were left out; the other templates are there as usual.");
    }
    // An empty path is taken to mean that no copy could be made.
    if (unreadable.backupPath.isEmpty()) {
        notice.details
            = what
            + QStringLiteral(
                  "\n\nThe template list couldn\u2019t be copied, so Quorvel leaves it as it is and saves no "
                  "changes to your templates until it can.");
    } else {
        notice.details = what
            + QStringLiteral("\n\nA copy of the whole template list, as it was, is kept in:\n%1")
                  .arg(QDir::toNativeSeparators(unreadable.backupPath));
    }
    return notice;
}

} // namespace quorvel
