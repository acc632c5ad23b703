/*
 * Gives reader and writer one shared set of element IDs, so both compare and emit the same
 * numbers. Since the marker bits are kept, each value holds the ID's bytes exactly as they stand
 * in a file, highest byte first.
 */
#pragma once

#include <cstdint>

namespace quorvel::webm {

// The Matroska element IDs WebMParser reads and WebMWriter writes, with
// their marker bits kept.
enum ElementID : std::uint32_t {
    // The leading zero bits of the first byte tell the length: 0x1A is 00011010, so this ID has
    // four bytes, while 0x42 starts a two-byte ID and 0xAE is complete in one.
    ebmlID = 0x1A45DFA3,
    ebmlVersionID = 0x4286,
    ebmlReadVersionID = 0x42F7,
    ebmlMaxIDLengthID = 0x42F2,
    ebmlMaxSizeLengthID = 0x42F3,
    docTypeID = 0x4282,
    docTypeVersionID = 0x4287,
    docTypeReadVersionID = 0x4285,
    segmentID = 0x18538067,
    infoID = 0x1549A966,
    timecodeScaleID = 0x2AD7B1,
    durationID = 0x4489,
    muxingAppID = 0x4D80,
    writingAppID = 0x5741,
    tracksID = 0x1654AE6B,
    trackEntryID = 0xAE,
    trackNumberID = 0xD7,
    trackUIDID = 0x73C5,
    trackTypeID = 0x83,
    flagLacingID = 0x9C,
    codecIDID = 0x86,
    defaultDurationID = 0x23E383,
    maxBlockAdditionIDID = 0x55EE,
    videoID = 0xE0,
    pixelWidthID = 0xB0,
    pixelHeightID = 0xBA,
    alphaModeID = 0x53C0,
    clusterID = 0x1F43B675,
    timecodeID = 0xE7,
    simpleBlockID = 0xA3,
    blockGroupID = 0xA0,
    blockID = 0xA1,
    referenceBlockID = 0xFB,
    blockAdditionsID = 0x75A1,
    blockMoreID = 0xA6,
    blockAddIDID = 0xEE,
    blockAdditionalID = 0xA5,
    cuesID = 0x1C53BB6B,
    cuePointID = 0xBB,
    cueTimeID = 0xB3,
    cueTrackPositionsID = 0xB7,
    cueTrackID = 0xF7,
    cueClusterPositionID = 0xF1,
    tagsID = 0x1254C367,
    chaptersID = 0x1043A770,
    attachmentsID = 0x1941A469,
    seekHeadID = 0x114D9B74,
};

} // namespace quorvel::webm
