#pragma once

#include "Quorvel/store/UnreadableTemplates.h"

#include <memory>

class QMessageBox;

namespace quorvel {

// The window that tells the user, once at start-up, which part of the saved
// templates could not be read and where the copy of the list is. It does not
// wait for an answer: the application goes on starting behind it.
class UnreadableTemplatesAlert {
public:
    static std::unique_ptr<QMessageBox> make(const UnreadableTemplates &unreadable);
};

} // namespace quorvel
