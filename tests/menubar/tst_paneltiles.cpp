// The panel's template tiles on the application model over fakes, offscreen:
// groups and when they are rebuilt, the scrolling body, the live tile, the
// replay, "No Overlay", and names shown as written.

#include "Quorvel/controls/ControlAnimation.h"
#include "Quorvel/controls/IconButton.h"
#include "Quorvel/menubar/LivePreview.h"
#include "Quorvel/menubar/MenuPanelModel.h"
#include "Quorvel/menubar/TileButton.h"
#include "tests/menubar/PanelRig.h"

#include <QScrollArea>
#include <QSignalSpy>

using namespace quorvel;
using namespace quorvel::testing;

// Drives the menu panel as a user would and checks what the template section shows for a given
// model state. Each test makes its own Panel, stores any templates it needs and then calls make(),
// so the view's first build already finds them. Changes enter through the model or through a
// click, and the checks read them back from the tiles, the live badge, the replay button and the
// fake pipeline. Tests that read isVisible() or heights show the view first. tileBuilds() and a
// QPointer to a tile tell whether a change rebuilt the tiles or left them alone.
class TestPanelTiles : public QObject {
    Q_OBJECT
private slots:
    void init();

    void tilesFollowTheGroupsOnly();
    void bodySwitchesToScrollingAtNine();
    void noTemplates();
    void liveTileReplayAndNoOverlay();
    void tilesPutTemplatesOnAndOff();
    void editsInTheEditorRebuildNoTile();
    void tileTextsArePlainAndWhole();
};

// Qt Test calls a slot of this name before each test function and doesn't count it as a test. With
// animations off, the tests can read a state directly after a click or a model change; with them
// on, a check could meet a control halfway.
void TestPanelTiles::init()
{
    ControlAnimation::setEnabled(false);
}

// Looks at the order of the tiles and at what makes the section build them anew. The evidence is
// the difference in tileBuilds() around a setTemplates(), so the number of builds that make()
// itself needs doesn't matter.
void TestPanelTiles::tilesFollowTheGroupsOnly()
{
    Panel panel;
    // S is filed in Stream but stored between A and B, so the expected order A, B, S shows that
    // unfiled templates come before folders and that the stored order holds within a group.
    panel.storeTemplates({templateNamed(QStringLiteral("A")),
                          templateNamed(QStringLiteral("S"), QStringLiteral("Stream")),
                          templateNamed(QStringLiteral("B"))});
    MenuContentView &view = panel.make();
    TemplateSection &section = *view.templateSection();
    QCOMPARE(section.bodyMode(), TemplateBodyMode::grid);
    QCOMPARE(section.tiles().size(), 3);
    QCOMPARE(section.tiles()[0]->tileLabel().name, QStringLiteral("A"));
    QCOMPARE(section.tiles()[1]->tileLabel().name, QStringLiteral("B"));
    QCOMPARE(section.tiles()[2]->tileLabel().name, QStringLiteral("S"));
    QCOMPARE(section.folderHeaders(), QStringList{QStringLiteral("Stream")});
    QCOMPARE(section.folderHeaders(), panel.model().folderNames());
    const int builds = section.tileBuilds();
    // A QPointer turns null when its tile is deleted. That catches a rebuild which puts new tiles
    // in place of the old ones, even if they look the same.
    const QPointer<TileButton> first = section.tiles()[0];

    // A change the tiles do not show (layers) rebuilds nothing.
    QList<Template> edited = panel.model().templates();
    // The list is a copy, so the model holds the old templates until setTemplates(). The copied
    // template keeps its id, which makes this an edit of A and not a new template.
    edited[0].layers << Layer();
    panel.model().setTemplates(edited);
    QCOMPARE(section.tileBuilds(), builds);
    QVERIFY(first);

    // A shortcut does, stored as the recorder stores it and shown in the
    // names of this desktop's keys.
    edited[0].hotkey = Hotkey{18, 0x100, QStringLiteral("\u23181")};
    panel.model().setTemplates(edited);
    // One setTemplates() with a visible change costs exactly one build. The tiles are fetched from
    // the section again afterwards, because pointers from before may be gone.
    QCOMPARE(section.tileBuilds(), builds + 1);
    QCOMPARE(section.tiles()[0]->tileLabel().shortcut,
             std::optional(ShortcutLabel{{QStringLiteral("Ctrl"), QStringLiteral("1")}, QStringLiteral("Ctrl+1")}));
}

// Eight templates still fit the plain grid, the ninth brings the scroll area. The counts go 8, 9,
// 40, 12 and back to 8, so the switch is checked in both directions.
void TestPanelTiles::bodySwitchesToScrollingAtNine()
{
    Panel panel;
    panel.storeTemplates(numbered(8));
    MenuContentView &view = panel.make();
    view.show();
    settle();
    TemplateSection &section = *view.templateSection();
    QCOMPARE(section.bodyMode(), TemplateBodyMode::grid);
    QVERIFY(!section.scrollArea()->isVisible());
    // Kept for the last step: after the list has grown and shrunk again, eight templates must give
    // this same height.
    const int eightHigh = view.height();

    panel.model().setTemplates(numbered(9));
    QCOMPARE(section.bodyMode(), TemplateBodyMode::scrollingGrid);
    QVERIFY(section.scrollArea()->isVisible());
    QCOMPARE(section.scrollArea()->height(), 236);
    QCOMPARE(section.tiles().size(), 9);
    // However many templates, the panel's height stays bounded.
    panel.model().setTemplates(numbered(40));
    settle();
    const int fortyHigh = view.height();
    panel.model().setTemplates(numbered(12));
    settle();
    // 12 and 40 templates must give the same panel height, so the number of rows can have no part
    // in it once the body scrolls.
    QCOMPARE(view.height(), fortyHigh);

    panel.model().setTemplates(numbered(8));
    settle();
    QCOMPARE(section.bodyMode(), TemplateBodyMode::grid);
    QVERIFY(!section.scrollArea()->isVisible());
    // A scroll area that was hidden but still took up room would show here as a different height
    // from the one at the start.
    QCOMPARE(view.height(), eightHigh);
}

void TestPanelTiles::noTemplates()
{
    Panel panel;
    MenuContentView &view = panel.make();
    TemplateSection &section = *view.templateSection();
    QCOMPARE(section.bodyMode(), TemplateBodyMode::empty);
    QVERIFY(section.tiles().isEmpty());
    // The tile exists with no templates at all, and is active since nothing is live. The pointer
    // is used again after the shortcut changes, so the tile has to be updated in place, not
    // replaced.
    TileButton *noOverlay = section.noOverlayTile();
    QVERIFY(noOverlay->isActive());
    QCOMPARE(noOverlay->tileLabel().systemImage, std::optional(QStringLiteral("rectangle.slash")));
    // The view isn't shown in this test, so isVisible() would be false for its widgets in any
    // case. isHidden() tells whether the button itself was hidden explicitly.
    QVERIFY(section.replayButton()->isHidden());
    QCOMPARE(shownToolTip(noOverlay->toolTip()), QStringLiteral("Remove all overlays from the camera"));

    // The clear shortcut shows on the "No Overlay" tile in Linux names, and
    // its help text names it.
    QVERIFY(!noOverlay->tileLabel().shortcut);
    // The hotkey carries a text of its own, but the label doesn't repeat it: the two modifier
    // flags appear as Alt and Super, followed by 0.
    panel.model().setClearHotkey(Hotkey{29, 0x1000 | 0x800, QStringLiteral("\u2303\u23250")});
    QCOMPARE(noOverlay->tileLabel().shortcut,
             std::optional(ShortcutLabel{{QStringLiteral("Alt"), QStringLiteral("Super"), QStringLiteral("0")},
                                         QStringLiteral("Alt+Super+0")}));
    QCOMPARE(shownToolTip(noOverlay->toolTip()), QStringLiteral("Remove all overlays from the camera (Alt+Super+0)"));
}

void TestPanelTiles::liveTileReplayAndNoOverlay()
{
    Panel panel;
    // The last argument is the index of the template that is live from the start, here Outro at 1.
    panel.storeTemplates({templateNamed(QStringLiteral("Intro")), templateNamed(QStringLiteral("Outro"))}, 1);
    MenuContentView &view = panel.make();
    TemplateSection &section = *view.templateSection();
    QVERIFY(!section.tiles()[0]->isActive());
    QVERIFY(section.tiles()[1]->isActive());
    QVERIFY(!section.noOverlayTile()->isActive());
    QCOMPARE(shownToolTip(section.tiles()[1]->toolTip()),
             QStringLiteral("\u201COutro\u201D is on the camera \u2013 click to take it off"));
    QCOMPARE(shownToolTip(section.tiles()[0]->toolTip()), QStringLiteral("Put \u201CIntro\u201D on the camera"));

    IconButton *replay = section.replayButton();
    QVERIFY(!replay->isHidden());
    QCOMPARE(shownToolTip(replay->toolTip()), QStringLiteral("Replay the live template's fade-in"));
    // Taken before the click, since making the panel may already have sent updates to the
    // pipeline. Equal counts afterwards mean that the fade restarts without a new update going
    // out.
    const int updates = int(panel.rig.fakes.pipeline.updates.size());
    QTest::mouseClick(replay, Qt::LeftButton);
    QCOMPARE(panel.rig.fakes.pipeline.fadeRestarts, 1);
    // The replay changes nothing else.
    QCOMPARE(int(panel.rig.fakes.pipeline.updates.size()), updates);
    QCOMPARE(panel.model().activeTemplateID(), std::optional(panel.model().templates()[1].id));
}

// Follows a click from the tile to the model's active id, the pipeline's live template, the tint
// and the badge, for switching on, switching over and switching off.
void TestPanelTiles::tilesPutTemplatesOnAndOff()
{
    Panel panel;
    panel.storeTemplates({templateNamed(QStringLiteral("Intro")), templateNamed(QStringLiteral("Outro"))});
    MenuContentView &view = panel.make();
    view.show();
    TemplateSection &section = *view.templateSection();
    AppModel &model = panel.model();
    const QUuid intro = model.templates()[0].id;
    const QUuid outro = model.templates()[1].id;
    // Without a position, mouseClick() would aim at the centre of the whole widget. This aims at
    // the centre of the glass, given in the tile's own coordinates.
    auto press = [](TileButton *tile) { QTest::mouseClick(tile, Qt::LeftButton, {}, tile->glassRect().center()); };
    // Collects the names of all active tiles, "No Overlay" included, and reads the section anew at
    // each call. Comparing the result with a list of one name thus also proves that no second tile
    // is lit.
    auto liveTiles = [&] {
        QStringList names;
        for (TileButton *tile : section.tiles())
            if (tile->isActive())
                names << tile->tileLabel().name;
        if (section.noOverlayTile()->isActive())
            names << section.noOverlayTile()->tileLabel().name;
        return names;
    };
    QCOMPARE(liveTiles(), QStringList{QStringLiteral("No Overlay")});
    const int builds = section.tileBuilds();

    // Pressing "No Overlay" while nothing is live changes nothing visible.
    press(section.noOverlayTile());
    QCOMPARE(liveTiles(), QStringList{QStringLiteral("No Overlay")});
    QVERIFY(!model.activeTemplateID());

    press(section.tiles()[0]);
    QCOMPARE(model.activeTemplateID(), std::optional(intro));
    QCOMPARE(panel.rig.fakes.pipeline.liveTemplate->name, QStringLiteral("Intro"));
    QCOMPARE(liveTiles(), QStringList{QStringLiteral("Intro")});
    QVERIFY(section.replayButton()->isVisible());
    QCOMPARE(view.livePreview()->badgeText(), QStringLiteral("Intro"));
    QVERIFY(view.livePreview()->showsBadge());

    // Another tile moves the tint; a switch from elsewhere (a shortcut) too.
    press(section.tiles()[1]);
    QCOMPARE(model.activeTemplateID(), std::optional(outro));
    QCOMPARE(liveTiles(), QStringList{QStringLiteral("Outro")});
    // This goes past the tiles straight to the model, so the tint can only follow if the section
    // reacts to the model and not just to its own clicks.
    model.setActiveTemplate(intro);
    QCOMPARE(liveTiles(), QStringList{QStringLiteral("Intro")});
    QCOMPARE(view.livePreview()->badgeText(), QStringLiteral("Intro"));

    // Pressing the live tile takes the overlay off.
    press(section.tiles()[0]);
    QVERIFY(!model.activeTemplateID());
    QVERIFY(!panel.rig.fakes.pipeline.liveTemplate);
    QCOMPARE(liveTiles(), QStringList{QStringLiteral("No Overlay")});
    QVERIFY(section.replayButton()->isHidden());
    QVERIFY(!view.livePreview()->showsBadge());

    // "No Overlay" takes a live template off.
    press(section.tiles()[1]);
    // The press before made Outro live, so here there is something to take off, unlike at the
    // first press of this tile.
    press(section.noOverlayTile());
    QVERIFY(!model.activeTemplateID());
    QCOMPARE(liveTiles(), QStringList{QStringLiteral("No Overlay")});
    // Switching never rebuilt a tile.
    QCOMPARE(section.tileBuilds(), builds);
}

// A draft reaches the pipeline while the panel keeps to the saved templates until saveDraft().
// Tiles and badge must therefore stay still during thirty edits and change with the save.
void TestPanelTiles::editsInTheEditorRebuildNoTile()
{
    Panel panel;
    panel.storeTemplates({templateNamed(QStringLiteral("Intro")), templateNamed(QStringLiteral("Outro"))}, 0);
    MenuContentView &view = panel.make();
    view.show();
    TemplateSection &section = *view.templateSection();
    AppModel &model = panel.model();
    const QUuid intro = model.templates()[0].id;
    // The spies start after make(), so signals from building the panel aren't counted.
    QSignalSpy groups(&view.panelModel(), &MenuPanelModel::groupsChanged);
    QSignalSpy badge(&view.panelModel(), &MenuPanelModel::liveBadgeChanged);
    const int builds = section.tileBuilds();
    const QPointer<TileButton> tile = section.tiles()[0];

    // A drag in the editor: a renaming draft edit on every mouse move.
    for (int step = 0; step < 30; ++step) {
        // Each step changes a copy of the editable version and hands it back through recordEdit().
        // The last step is 29, hence the name "Intro draft 29" that the pipeline holds after the
        // loop.
        Template edited = *model.editableTemplate(intro);
        edited.name = QStringLiteral("Intro draft %1").arg(step);
        edited.layers = {Layer()};
        edited.layers[0].frame.x = step;
        model.recordEdit(edited);
        panel.rig.advance(0.016);
    }
    QVERIFY(model.hasUnsavedChanges(intro));
    QCOMPARE(section.tileBuilds(), builds);
    QVERIFY(tile);
    QCOMPARE(groups.count(), 0);
    QCOMPARE(badge.count(), 0);
    // The tile and the badge show the saved name while the draft goes live.
    QCOMPARE(tile->tileLabel().name, QStringLiteral("Intro"));
    QCOMPARE(view.livePreview()->badgeText(), QStringLiteral("Intro"));
    QCOMPARE(panel.rig.fakes.pipeline.liveTemplate->name, QStringLiteral("Intro draft 29"));

    // Saving the renamed draft renames the tile and the badge.
    model.saveDraft(intro);
    // The tile is read through the section again, since the rename may have replaced the one that
    // the QPointer watched.
    QCOMPARE(section.tiles()[0]->tileLabel().name, QStringLiteral("Intro draft 29"));
    QCOMPARE(view.livePreview()->badgeText(), QStringLiteral("Intro draft 29"));
    // The count covers the drag too: no signal for thirty edits and one for the save.
    QCOMPARE(groups.count(), 1);
}

void TestPanelTiles::tileTextsArePlainAndWhole()
{
    Panel panel;
    // Holds tags and an ampersand, which rich text or a button's mnemonic handling would swallow.
    Template markup = templateNamed(QStringLiteral("<b>Q&A</b> night"));
    Template lower = templateNamed(QStringLiteral("Lower Third"));
    lower.hotkey = Hotkey{18, 0x100 | 0x800, QStringLiteral("\u2325\u23181")};
    Template guest = templateNamed(QStringLiteral("Guest Name"));
    guest.hotkey = Hotkey{23, 0x1000 | 0x800, QStringLiteral("\u2303\u23255")};
    Template longName = templateNamed(QStringLiteral("Quarterly results with the whole leadership team and guests"));
    longName.hotkey = Hotkey{111, 0x100 | 0x200, QStringLiteral("\u21E7\u2318F12")};
    panel.storeTemplates({markup, lower, guest, longName});
    MenuContentView &view = panel.make();
    view.show();
    TemplateSection &section = *view.templateSection();

    // Names that look like markup are shown, and told, as written.
    QCOMPARE(section.tiles()[0]->shownName(), markup.name);
    QCOMPARE(shownToolTip(section.tiles()[0]->toolTip()),
             QStringLiteral("Put \u201C<b>Q&A</b> night\u201D on the camera"));
    QCOMPARE(section.tiles()[0]->accessibleName(), markup.name);

    // Names of a usual length stay whole beside their shortcut, in Linux
    // names, never in the stored symbols.
    for (TileButton *tile : {section.tiles()[1], section.tiles()[2]}) {
        // Equality with the full name means that nothing was cut to make room for the shortcut.
        QCOMPARE(tile->shownName(), tile->tileLabel().name);
        QVERIFY(tile->showsShortcut());
        // U+2318 is in the stored text of Lower Third, so its label can't be a copy of that text.
        // Guest Name is stored with other symbols; its keys are compared just below.
        QVERIFY(!tile->tileLabel().shortcut->text.contains(QChar(0x2318)));
    }
    QCOMPARE(section.tiles()[2]->tileLabel().shortcut->keys,
             (QStringList{QStringLiteral("Alt"), QStringLiteral("Super"), QStringLiteral("5")}));

    // A name too long for the tile keeps the tile's width: the shortcut
    // stands under it, whole; the name is cut at its end, the help text has
    // both.
    TileButton *tile = section.tiles()[3];
    QVERIFY(tile->showsShortcut());
    QVERIFY(tile->shownName().endsWith(QStringLiteral("\u2026")));
    // The full name has 59 characters. More than 12 must survive, so a bare ellipsis or a few
    // letters wouldn't pass.
    QVERIFY(tile->shownName().size() > 12);
    QCOMPARE(tile->tileLabel().shortcut->text, QStringLiteral("Ctrl+Shift+F12"));
    QCOMPARE(shownToolTip(tile->toolTip()),
             QStringLiteral("Put \u201CQuarterly results with the whole leadership team and guests\u201D on the camera "
                            "(Ctrl+Shift+F12)"));
    // A label that asked for room for the full name would widen the tile; the limit makes sure
    // that the name gives way instead.
    QVERIFY(tile->width() < 200);
}

// QTEST_MAIN sets up a QApplication, which widgets need. The .moc include after it is there
// because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestPanelTiles)
#include "tst_paneltiles.moc"
