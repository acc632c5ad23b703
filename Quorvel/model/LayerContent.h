#pragma once

#include "Quorvel/model/CameraContent.h"
#include "Quorvel/model/ClockContent.h"
#include "Quorvel/model/ImageContent.h"
#include "Quorvel/model/ShapeContent.h"
#include "Quorvel/model/TextContent.h"
#include "Quorvel/model/TickerContent.h"
#include "Quorvel/model/VideoContent.h"

#include <variant>

namespace quorvel {

// Exactly one content value. The order of the cases is part of the document:
// equality and hashing use the case's position.
using LayerContent
    = std::variant<ShapeContent, TextContent, ImageContent, TickerContent, ClockContent, VideoContent, CameraContent>;

// "shape", "text", "image", "ticker", "clock", "video", "camera"
QString contentCaseName(const LayerContent &content);
QString contentCaseName(std::size_t caseIndex);
// The case position for a case name, or -1.
int contentCaseIndex(const QString &name);

} // namespace quorvel
