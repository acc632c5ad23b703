#pragma once

#include "Quorvel/model/Template.h"

#include <QStringList>

namespace quorvel {

// A template read from a template file, and the new asset files it points
// at, held from the store's sweep until the template is in the list.
struct ImportedTemplate {
    Template value;
    QStringList heldAssets;
};

} // namespace quorvel
