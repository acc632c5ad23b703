#pragma once

#include <QString>

namespace quorvel {

class TemplateList;
class EditorSelection;

// What the detail pane for several selected templates says and does.
class MultipleTemplatesRules {
public:
    static QString heading(qsizetype count);
    static QString hint();
    static QString combineTitle();
    static QString combineHelp();
    // The pane's own button ends in "…"; the confirmation's does not.
    static QString deleteTitle(qsizetype count);
    static QString deleteHelp();
    static QString confirmationTitle(qsizetype count);
    static QString confirmationButton(qsizetype count);
    static QString confirmationMessage();

    // One template from the selected ones' layers, then selected alone;
    // nothing changes when none was made.
    static void combine(TemplateList &model, EditorSelection &selection);
    // The selection is emptied first, then the templates go.
    static void deleteAll(TemplateList &model, EditorSelection &selection);
};

} // namespace quorvel
