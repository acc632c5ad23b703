// The template edits over a list of their own: what the list asks of them
// (drafts kept in step, forgotten with their template, kept from the asset
// sweep) and the published fields they own.

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"
#include "tools/fakes/FakeServices.h"

#include <QSignalSpy>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// A list with two user templates and the edits over it, loading ended.
struct Edits {
    // The members first and second are copies from the moment of creation, so they keep the
    // original names whatever the tests do to the list.
    Edits()
    {
        list.endLoading();
        first = list.newTemplate();
        second = list.newTemplate();
    }
    // An edit of the template's name, as a draft.
    void rename(const Template &t, const QString &name)
    {
        // The result is dereferenced unchecked, so the template must still be in the list: for a
        // deleted one editableTemplate() is empty.
        Template edited = *edits.editableTemplate(t.id);
        edited.name = name;
        edits.recordEdit(edited);
    }

    // Declaration order matters: the list is made from the fakes, and the edits from both, and
    // they are destroyed in reverse.
    FakeServices fakes;
    TemplateList list{fakes.services()};
    TemplateEdits edits{list, fakes.services()};
    Template first;
    Template second;
};

} // namespace

class TestTemplateEdits : public QObject {
    Q_OBJECT

private slots:
    void aFolderMoveKeepsTheDraftsFolderInStep();
    void aMoveOfTemplatesWithoutDraftsSendsNoDraftNotice();
    void deletedTemplatesTakeTheirDraftsAndHistory();
    void theSweepKeepsWhatDraftsHistoryAndClipboardUse();
    void busyMessageAndClipboardNotifyOnEveryAssignment();
};

void TestTemplateEdits::aFolderMoveKeepsTheDraftsFolderInStep()
{
    Edits rig;
    rig.rename(rig.first, QStringLiteral("Draft"));
    QSignalSpy drafts(&rig.edits, &TemplateEdits::draftsChanged);

    // Both templates move but only the first has a draft, hence a single notice below.
    rig.list.setFolder(QStringLiteral("Shows"), {rig.first.id, rig.second.id});

    QCOMPARE(drafts.count(), 1);
    QCOMPARE(rig.edits.drafts().value(rig.first.id).folder, std::optional<QString>(QStringLiteral("Shows")));
    // A folder is never an unsaved edit: only the name differs.
    QVERIFY(rig.edits.hasUnsavedChanges(rig.first.id));
    // Records the name the template was created with. The draft then matches the saved template
    // again, and the folder it has gained does not count as a difference.
    rig.rename(rig.first, rig.first.name);
    QVERIFY(!rig.edits.hasUnsavedChanges(rig.first.id));
}

void TestTemplateEdits::aMoveOfTemplatesWithoutDraftsSendsNoDraftNotice()
{
    Edits rig;
    QSignalSpy drafts(&rig.edits, &TemplateEdits::draftsChanged);
    rig.list.setFolder(QStringLiteral("Shows"), {rig.second.id});
    // A shortcut is a change of the list as well, and without a draft it is just as silent.
    rig.list.setTemplateHotkey(Hotkey{18, 0x100, QStringLiteral("2")}, rig.second.id);
    QCOMPARE(drafts.count(), 0);
}

void TestTemplateEdits::deletedTemplatesTakeTheirDraftsAndHistory()
{
    Edits rig;
    rig.rename(rig.first, QStringLiteral("Draft"));
    QVERIFY(rig.edits.canUndo(rig.first.id));
    // Attached after the rename, so it counts only what the deletion sends.
    QSignalSpy drafts(&rig.edits, &TemplateEdits::draftsChanged);

    rig.list.deleteTemplates({rig.first.id});

    QCOMPARE(drafts.count(), 1);
    QVERIFY(rig.edits.drafts().isEmpty());
    QVERIFY(!rig.edits.canUndo(rig.first.id));
    QVERIFY(!rig.edits.editableTemplate(rig.first.id));
}

void TestTemplateEdits::theSweepKeepsWhatDraftsHistoryAndClipboardUse()
{
    Edits rig;
    Layer pasted;
    pasted.name = QStringLiteral("Logo");
    // No template uses this asset, so only the clipboard can keep it from the sweep.
    pasted.content = ImageContent{QStringLiteral("clipboard-asset")};
    rig.edits.setLayerClipboard({pasted});
    // Two edits, so that the second template has a draft with history behind it while the list
    // still holds its first name.
    rig.rename(rig.second, QStringLiteral("Draft"));
    rig.rename(rig.second, QStringLiteral("Draft 2"));

    // Deleting the other template is what asks for the sweep.
    rig.list.deleteTemplates({rig.first.id});

    QCOMPARE(rig.fakes.store.sweeps.size(), 1);
    const FakeTemplateStore::Sweep &sweep = rig.fakes.store.sweeps.first();
    QVERIFY(sweep.afterSave);
    QVERIFY(sweep.alsoKeep.contains(QStringLiteral("clipboard-asset")));
    QStringList names;
    for (const Template &t : sweep.templates)
        names << t.name;
    // The saved list, the draft and its undo step.
    QVERIFY(names.contains(rig.second.name));
    QVERIFY(names.contains(QStringLiteral("Draft 2")));
    // Together with the check on the second name this relies on newTemplate() giving the two
    // templates different names.
    QVERIFY(!names.contains(rig.first.name));
}

void TestTemplateEdits::busyMessageAndClipboardNotifyOnEveryAssignment()
{
    Edits rig;
    QSignalSpy busy(&rig.edits, &TemplateEdits::busyMessageChanged);
    QSignalSpy clipboard(&rig.edits, &TemplateEdits::layerClipboardChanged);
    QSignalSpy any(&rig.edits, &TemplateEdits::changed);

    rig.edits.setBusyMessage(QStringLiteral("Importing"));
    // The same text again still notifies, so a listener cannot take the signal to mean that the
    // value differs.
    rig.edits.setBusyMessage(QStringLiteral("Importing"));
    rig.edits.setLayerClipboard({});

    QCOMPARE(busy.count(), 2);
    QCOMPARE(clipboard.count(), 1);
    // The general signal follows each assignment: two messages and one clipboard make three.
    QCOMPARE(any.count(), 3);
}

QTEST_GUILESS_MAIN(TestTemplateEdits)
#include "tst_templateedits.moc"
