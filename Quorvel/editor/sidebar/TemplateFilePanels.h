#pragma once

#include "Quorvel/editor/sidebar/TemplateFileServices.h"

class QWidget;

namespace quorvel {

class TemplateStore;

// The production file services: modal file dialogs over the parent's
// window, a warning box with the failure's message, and the store.
class TemplateFilePanels {
public:
    // The store outlives what is returned; none: the process-wide store,
    // reached only when a file is read or written.
    static TemplateFileServices standard(QWidget *parent, TemplateStore *store = nullptr);
};

} // namespace quorvel
