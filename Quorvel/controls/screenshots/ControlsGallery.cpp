// The shared controls in every state, registered with quorvel-screenshot.

#include "Quorvel/controls/screenshots/GallerySections.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "tools/screenshot/ScreenshotRegistry.h"

#include <QBoxLayout>
#include <QWidget>

namespace quorvel {

namespace {

// Stacks titled sections from top to bottom, each title directly before the block it names. The
// sections come from the gallery builders, called with compact off and then on, so the two button
// grids differ in that setting alone.
std::unique_ptr<QWidget> buttonsGallery()
{
    QBoxLayout *column = nullptr;
    // Fills in `column` with the layout that root owns. The pointer is only good while root lives,
    // and must not be deleted here.
    std::unique_ptr<QWidget> root = gallery::makeRoot(&column);
    column->addWidget(gallery::sectionTitle(QStringLiteral("Glass buttons")));
    column->addWidget(gallery::buttonStates(false));
    column->addWidget(gallery::sectionTitle(QStringLiteral("Compact glass buttons")));
    column->addWidget(gallery::buttonStates(true));
    column->addWidget(gallery::sectionTitle(QStringLiteral("Labels")));
    column->addWidget(gallery::buttonLabels());
    column->addWidget(gallery::sectionTitle(QStringLiteral("Icon buttons")));
    column->addWidget(gallery::iconButtons());
    column->addWidget(gallery::sectionTitle(QStringLiteral("Glass menus")));
    column->addWidget(gallery::menuButtons());
    column->addWidget(gallery::sectionTitle(QStringLiteral("Glass surfaces")));
    column->addWidget(gallery::glassSurfaces());
    // The last item takes the spare height, so the sections keep their own heights at the top when
    // the view is taller than its content.
    column->addStretch(1);
    return root;
}

// Pairs titles and blocks in the same way as buttonsGallery(), for the controls that show or lay
// out values.
std::unique_ptr<QWidget> valuesGallery()
{
    QBoxLayout *column = nullptr;
    std::unique_ptr<QWidget> root = gallery::makeRoot(&column);
    column->addWidget(gallery::sectionTitle(QStringLiteral("Slider rows and number fields")));
    column->addWidget(gallery::valueRows());
    column->addWidget(gallery::sectionTitle(QStringLiteral("Adaptive rows")));
    column->addWidget(gallery::adaptiveRows());
    column->addWidget(gallery::sectionTitle(QStringLiteral("Flow layout")));
    column->addWidget(gallery::flowLayout());
    column->addWidget(gallery::sectionTitle(QStringLiteral("Checkerboards")));
    column->addWidget(gallery::checkerboards());
    column->addWidget(gallery::sectionTitle(QStringLiteral("Elided labels")));
    column->addWidget(gallery::elidedLabels());
    column->addStretch(1);
    return root;
}

// One section is enough here: symbolGrid() reads its names from the symbol table, so a new symbol
// appears without a change in this function.
std::unique_ptr<QWidget> symbolsGallery()
{
    QBoxLayout *column = nullptr;
    std::unique_ptr<QWidget> root = gallery::makeRoot(&column);
    column->addWidget(gallery::sectionTitle(QStringLiteral("Symbols")));
    column->addWidget(gallery::symbolGrid());
    column->addStretch(1);
    return root;
}

std::unique_ptr<QWidget> textGallery()
{
    QBoxLayout *column = nullptr;
    std::unique_ptr<QWidget> root = gallery::makeRoot(&column);
    column->addWidget(gallery::sectionTitle(QStringLiteral("Text styles")));
    column->addWidget(gallery::textStyles());
    column->addWidget(gallery::sectionTitle(QStringLiteral("Colours and materials")));
    column->addWidget(gallery::colours());
    column->addStretch(1);
    return root;
}

// Handed over when this namespace-scope object is initialised, which can be before a QApplication
// exists. Widgets cannot be made that early, so each view carries a lambda that builds its gallery
// when called. Each call returns a new tree, owned by the caller. The context goes unused, since
// the samples are fixed.
const ScreenshotRegistration registration({
    ScreenshotView{QStringLiteral("controls.buttons"),
                   QStringLiteral("glass buttons, icon buttons, menus and surfaces in every state"),
                   760,
                   {},
                   [](ScreenshotContext &) { return buttonsGallery(); }},
    ScreenshotView{QStringLiteral("controls.values"),
                   QStringLiteral("slider rows, number fields, adaptive rows, flow layout, checkerboards, "
                                  "elided labels"),
                   640,
                   {},
                   [](ScreenshotContext &) { return valuesGallery(); }},
    ScreenshotView{QStringLiteral("controls.symbols"),
                   QStringLiteral("every symbol the views name"),
                   760,
                   {},
                   [](ScreenshotContext &) { return symbolsGallery(); }},
    ScreenshotView{QStringLiteral("controls.text"),
                   QStringLiteral("text styles, colours and materials"),
                   640,
                   {},
                   [](ScreenshotContext &) { return textGallery(); }},
});

} // namespace

} // namespace quorvel
