#pragma once

#include <QString>

#include <memory>

class QBoxLayout;
class QGridLayout;
class QWidget;

namespace quorvel {

class ElidedLabel;

// Pieces the control galleries are built from.
namespace gallery {

// A window root of the window material, laid out in a column.
std::unique_ptr<QWidget> makeRoot(QBoxLayout **column);
// A section title in the headline style.
ElidedLabel *sectionTitle(const QString &text);
// A caption in the secondary colour.
ElidedLabel *caption(const QString &text);
// Shows a control as if the pointer were over it.
void showHovered(QWidget *control);

QWidget *buttonStates(bool compact);
QWidget *buttonLabels();
QWidget *iconButtons();
QWidget *menuButtons();
QWidget *glassSurfaces();
QWidget *valueRows();
QWidget *adaptiveRows();
QWidget *flowLayout();
QWidget *checkerboards();
QWidget *elidedLabels();
QWidget *symbolGrid();
QWidget *textStyles();
QWidget *colours();

} // namespace gallery

} // namespace quorvel
