/*
 * Translates between a content case's position and its name through one shared table.
 */
#include "Quorvel/model/LayerContent.h"

#include <array>

namespace quorvel {

namespace {
// Entry i names alternative i of LayerContent. The assertion checks only the count, so reorder
// both together.
constexpr std::array caseNames{"shape", "text", "image", "ticker", "clock", "video", "camera"};
static_assert(caseNames.size() == std::variant_size_v<LayerContent>);
} // namespace

QString contentCaseName(std::size_t caseIndex)
{
    // A valueless variant has index variant_npos and gets a null string.
    return caseIndex < caseNames.size() ? QString::fromLatin1(caseNames[caseIndex]) : QString();
}

QString contentCaseName(const LayerContent &content)
{
    return contentCaseName(content.index());
}

int contentCaseIndex(const QString &name)
{
    for (std::size_t i = 0; i < caseNames.size(); ++i) {
        if (name == QLatin1String(caseNames[i]))
            return int(i);
    }
    return -1;
}

} // namespace quorvel
