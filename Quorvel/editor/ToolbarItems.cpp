/*
 * Describes the toolbar as data: two ordered lists of items, and for each item a Look worked out
 * from the State. The items of layerTools and viewTools are passed one by one to look together
 * with the current State. Nothing is cached, so a changed State shows only after look is called
 * again. The grid sizes work the same way, as plain values whose titles are built on request.
 */
#include "Quorvel/editor/ToolbarItems.h"

namespace quorvel::ToolbarItems {

QList<Item> layerTools()
{
    return {Item::undo,  Item::redo,   Item::text,   Item::shape,
            Item::media, Item::webcam, Item::ticker, Item::timeAndDate};
}

QList<Item> viewTools()
{
    return {Item::grid, Item::preview, Item::playFades, Item::inspector};
}

Look look(Item item, const State &state)
{
    Look l;
    // There is no default case because each Item has its own. An Item added without one would come
    // back with an empty title, symbol and help.
    switch (item) {
    case Item::undo:
        // The braces fill title, symbol and help, in the order Look declares them, and the
        // assignment puts the other fields back to their defaults. Flags such as titled and
        // enabled must therefore be set after it, here and in the cases below.
        l = {QStringLiteral("Undo"), QStringLiteral("arrow.uturn.backward"), QStringLiteral("Undo (Ctrl+Z)")};
        l.titled = false;
        l.enabled = state.canUndo;
        break;
    case Item::redo:
        l = {QStringLiteral("Redo"), QStringLiteral("arrow.uturn.forward"), QStringLiteral("Redo (Ctrl+Shift+Z)")};
        l.titled = false;
        l.enabled = state.canRedo;
        break;
    case Item::text:
        l = {QStringLiteral("Text"), QStringLiteral("textformat"), QStringLiteral("Add a text layer")};
        break;
    case Item::shape:
        l = {QStringLiteral("Shape"), QStringLiteral("square.on.circle"),
             QStringLiteral("Add a shape \u2013 rectangle, rounded rectangle, capsule, ellipse or triangle")};
        l.menu = true;
        break;
    case Item::media:
        l = {QStringLiteral("Media"), QStringLiteral("photo.on.rectangle"),
             QStringLiteral("Add an image, animated GIF or video (MOV, MP4, WebM). Transparency is kept. You can "
                            "also drop files onto the canvas.")};
        break;
    case Item::webcam:
        l = {QStringLiteral("Webcam"), QStringLiteral("person.crop.rectangle"),
             QStringLiteral("Add your webcam as a layer, so you can make it smaller, give it a frame and put things "
                            "behind or in front of it")};
        break;
    case Item::ticker:
        l = {QStringLiteral("Ticker"), QStringLiteral("text.line.first.and.arrowtriangle.forward"),
             QStringLiteral("Add a scrolling news ticker")};
        break;
    case Item::timeAndDate:
        l = {QStringLiteral("Time & Date"), QStringLiteral("clock"), QStringLiteral("Add a live clock or date")};
        l.menu = true;
        break;
    case Item::grid:
        // Grid opens a menu, so its state shows in the symbol and not in a tint: with showGrid on
        // it gets the filled symbol while tinted stays false.
        l = {QStringLiteral("Grid"), state.showGrid ? QStringLiteral("grid.circle.fill") : QStringLiteral("grid"),
             QStringLiteral("Grid and alignment: show a grid, snap layers to it, and show guides when layers line up "
                            "with each other")};
        l.menu = true;
        break;
    case Item::preview:
        l = {QStringLiteral("Preview"),
             state.showCamera ? QStringLiteral("web.camera.fill") : QStringLiteral("web.camera"),
             state.showCamera ? QStringLiteral("Hide your live camera picture in the editor")
                              : QStringLiteral("Show your live camera picture in the editor")};
        // Symbol, help and tint all follow showCamera. The help names what a click would do, so a
        // shown camera offers to hide it.
        l.tinted = state.showCamera;
        break;
    case Item::playFades:
        l = {QStringLiteral("Play Fades"), QStringLiteral("play.fill"),
             QStringLiteral("Play the template's fade-ins from the start")};
        break;
    case Item::inspector:
        l = {QStringLiteral("Inspector"), QStringLiteral("sidebar.right"),
             state.showInspector ? QStringLiteral("Hide the inspector to make the canvas bigger")
                                 : QStringLiteral("Show the inspector")};
        // Symbol-only like Undo and Redo, with the same symbol in both states; the tint and the
        // help tell them apart.
        l.titled = false;
        l.tinted = state.showInspector;
        break;
    }
    return l;
}

QList<int> gridSizes()
{
    return {10, 20, 30, 40, 60, 80, 120};
}

QString gridSizeTitle(int size)
{
    // Built from the number alone, so a size that gridSizes() doesn't list gets a title too.
    return QString::number(qint64(size)) + QStringLiteral(" px");
}

} // namespace quorvel::ToolbarItems
