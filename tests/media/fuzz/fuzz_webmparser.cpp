// libFuzzer entry for the WebM reader and the VP9 header readers: any input
// must end in a movie whose ranges lie inside it, or in the reader's error.

#include "Quorvel/media/VP9FrameHeader.h"
#include "Quorvel/media/VP9FrameSize.h"
#include "Quorvel/media/WebMParser.h"
#include "Quorvel/model/ImportError.h"

#include <cstdlib>

using namespace quorvel;

namespace {

void checkRange(const WebMParser::Range &range, std::size_t size)
{
    if (range.start < 0 || range.end > std::int64_t(size) || range.isEmpty())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    try {
        const WebMParser::Movie movie = WebMParser::parse(bytes, QStringLiteral("fuzz.webm"));
        if (movie.codecID.isEmpty())
            std::abort();
        for (const WebMParser::Frame &frame : movie.frames) {
            checkRange(frame.colour, size);
            const auto colour = bytes.subspan(size_t(frame.colour.start), size_t(frame.colour.size()));
            parseVP9KeyFrameHeader(colour);
            largestVP9FrameSize(colour);
            if (frame.alpha) {
                checkRange(*frame.alpha, size);
                largestVP9FrameSize(bytes.subspan(size_t(frame.alpha->start), size_t(frame.alpha->size())));
            }
        }
    } catch (const ImportError &) { }
    return 0;
}
