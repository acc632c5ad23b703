#pragma once

#include "Quorvel/store/UnreadableTemplates.h"

#include <QString>

namespace quorvel {

// The words of the window that tells the user, once at start-up, that saved
// templates could not be read: how many, and where the copy of the list is.
struct UnreadableTemplatesNotice {
    QString title;
    QString text;
    QString details;

    static UnreadableTemplatesNotice from(const UnreadableTemplates &unreadable);
};

} // namespace quorvel
