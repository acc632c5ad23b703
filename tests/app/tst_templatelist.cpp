// The template list on its own: the loading phase, the debounced save, the
// save a list hands over when it goes, and the live template without edits.

#include "Quorvel/app/AppSettingsKeys.h"
#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"
#include "tools/fakes/FakeServices.h"

#include <QSignalSpy>
#include <QTest>

using namespace quorvel;
using namespace quorvel::testing;

namespace {

// The library ID is cleared after construction, whatever the constructor put there.
Template userTemplate(const QString &name)
{
    Template t(name);
    t.libraryID.reset();
    return t;
}

} // namespace

class TestTemplateList : public QObject {
    Q_OBJECT

private slots:
    void whileLoadingAChangeIsNeitherSavedNorShown();
    void changesWithinTheDelayMakeOneSaveOfTheLastList();
    void aWaitingSaveIsHandedOverWhenTheListGoes();
    void withoutEditsTheSavedTemplateGoesLive();
    void editsThatGoLeaveTheListOnItsOwn();
};

void TestTemplateList::whileLoadingAChangeIsNeitherSavedNorShown()
{
    FakeServices fakes;
    TemplateList list(fakes.services());
    QSignalSpy changed(&list, &TemplateList::templatesChanged);
    QSignalSpy any(&list, &TemplateList::changed);

    // endLoading() has not been called yet, so the list takes this as starting content: both
    // signals fire once, but no save is planned and nothing goes to the pipeline.
    list.setTemplates({userTemplate(QStringLiteral("One"))});
    // 2 is well past the save delay, which the next test places between 0.4 and 0.6, so a save
    // planned by mistake would have run by now.
    fakes.scheduler.advance(2);

    QCOMPARE(changed.count(), 1);
    QCOMPARE(any.count(), 1);
    QVERIFY(fakes.store.saves.isEmpty());
    QVERIFY(fakes.pipeline.updates.isEmpty());
}

void TestTemplateList::changesWithinTheDelayMakeOneSaveOfTheLastList()
{
    FakeServices fakes;
    TemplateList list(fakes.services());
    list.endLoading();

    list.newTemplate();
    // The wait starts again with each change. The second change comes at 0.3; at 0.7 it is 0.4 old
    // and nothing is saved, at 0.9 it is 0.6 old and exactly one save has run.
    fakes.scheduler.advance(0.3);
    list.newTemplate();
    fakes.scheduler.advance(0.4);
    QVERIFY(fakes.store.saves.isEmpty()); // the second change moved the save on

    fakes.scheduler.advance(0.2);
    QCOMPARE(fakes.store.saves.size(), 1);
    QCOMPARE(fakes.store.saves.first().size(), 2);
    // Both templates are in that one save, in the order they were made, with the second name
    // numbered to keep it apart from the first.
    QCOMPARE(fakes.store.saves.first().last().name, QStringLiteral("New Template 2"));
}

void TestTemplateList::aWaitingSaveIsHandedOverWhenTheListGoes()
{
    // Declared outside the inner scope, so the fake store outlives the list and can show what the
    // destructor handed over.
    FakeServices fakes;
    {
        TemplateList list(fakes.services());
        list.endLoading();
        list.newTemplate();
        QVERIFY(fakes.store.saves.isEmpty());
    }
    QCOMPARE(fakes.store.saves.size(), 1);
    QCOMPARE(fakes.store.saves.first().size(), 1);
    // Nothing is left to run on a list that is gone.
    fakes.scheduler.advance(1);
    QCOMPARE(fakes.store.saves.size(), 1);
}

void TestTemplateList::withoutEditsTheSavedTemplateGoesLive()
{
    FakeServices fakes;
    TemplateList list(fakes.services());
    list.endLoading();
    const Template created = list.newTemplate();
    // The spy starts after newTemplate(), so only signals from setActiveTemplate() are counted.
    QSignalSpy live(&list, &TemplateList::activeTemplateIDChanged);

    QCOMPARE(list.editableTemplate(created.id), list.savedTemplate(created.id));
    list.setActiveTemplate(created.id);

    QCOMPARE(live.count(), 1);
    QCOMPARE(list.activeTemplateID(), std::optional<QUuid>(created.id));
    QCOMPARE(fakes.pipeline.liveTemplate, std::optional<Template>(created));
    QVERIFY(fakes.settings.string(AppSettingsKeys::activeTemplateID).has_value());
}

void TestTemplateList::editsThatGoLeaveTheListOnItsOwn()
{
    FakeServices fakes;
    TemplateList list(fakes.services());
    list.endLoading();
    const Template created = list.newTemplate();
    {
        // The edits attach themselves to the list on construction and must detach on destruction,
        // or the list would go on asking an object that is gone for its draft.
        TemplateEdits edits(list, fakes.services());
        Template edited = created;
        edited.name = QStringLiteral("Edited");
        edits.recordEdit(edited);
        QCOMPARE(list.editableTemplate(created.id)->name, QStringLiteral("Edited"));
    }
    // The draft went with the edits; the list reads its saved template and
    // deletes without them.
    QCOMPARE(list.editableTemplate(created.id)->name, created.name);
    list.deleteTemplates({created.id});
    QVERIFY(list.templates().isEmpty());
    // One call to deleteTemplates() makes one sweep of the store.
    QCOMPARE(fakes.store.sweeps.size(), 1);
}

QTEST_GUILESS_MAIN(TestTemplateList)
#include "tst_templatelist.moc"
