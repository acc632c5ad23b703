/*
 * Assembles EBML from the inside out: each helper returns a byte array, a parent's body is the
 * concatenation of its children, and element() then puts the id and the computed size in front.
 * The tests use this to spell out a file's structure down to a single block. Nothing is validated,
 * so optional parts can be left out and sizes misstated on purpose.
 */
#pragma once

// Builds EBML byte strings for tests: well-formed files and broken ones.

#include <QByteArray>
#include <QList>

#include <cstdint>
#include <optional>

namespace quorvel::test::ebml {

enum : std::uint32_t {
    EBML = 0x1A45DFA3,
    Segment = 0x18538067,
    Info = 0x1549A966,
    TimecodeScale = 0x2AD7B1,
    Tracks = 0x1654AE6B,
    TrackEntry = 0xAE,
    TrackNumber = 0xD7,
    TrackType = 0x83,
    CodecID = 0x86,
    DefaultDuration = 0x23E383,
    Video = 0xE0,
    PixelWidth = 0xB0,
    PixelHeight = 0xBA,
    Cluster = 0x1F43B675,
    Timecode = 0xE7,
    SimpleBlock = 0xA3,
    BlockGroup = 0xA0,
    Block = 0xA1,
    ReferenceBlock = 0xFB,
    BlockAdditions = 0x75A1,
    BlockMore = 0xA6,
    BlockAddID = 0xEE,
    BlockAdditional = 0xA5,
    Cues = 0x1C53BB6B,
    Void = 0xEC,
};

// Ids are written with their length bits as they stand, without leading zero bytes: 0x2AD7B1
// becomes the three bytes 2A D7 B1. An id of 0 still gives one byte.
inline QByteArray id(std::uint32_t value)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (out.isEmpty() && (value >> shift) == 0 && shift > 0)
            continue;
        out.append(char((value >> shift) & 0xFF));
    }
    return out;
}

// An EBML variable-length integer of the given length (0: shortest).
inline QByteArray vint(std::uint64_t value, int length = 0)
{
    // A byte holds 7 value bits, and the all-ones pattern is kept for unknown sizes, hence the -
    // 1: 126 fits one byte, while 127 needs two and comes out as 40 7F. A length given by the
    // caller has to be large enough for the value.
    if (length == 0) {
        length = 1;
        while (length < 8 && value >= (std::uint64_t(1) << (7 * length)) - 1)
            ++length;
    }
    QByteArray out(length, '\0');
    for (int i = length - 1; i >= 0; --i) {
        out[i] = char(value & 0xFF);
        value >>= 8;
    }
    out[0] = char(std::uint8_t(out[0]) | (0x80 >> (length - 1)));
    return out;
}

inline QByteArray unknownSize(int length = 1)
{
    QByteArray out(length, char(0xFF));
    // Marker bit and value bits are all ones: FF for one byte, 01 and seven FF bytes for eight.
    out[0] = char(0xFF >> (length - 1));
    return out;
}

inline QByteArray element(std::uint32_t elementID, const QByteArray &body)
{
    return id(elementID) + vint(std::uint64_t(body.size())) + body;
}

// An element whose size field says more (or less) than the body it carries.
inline QByteArray elementWithSize(std::uint32_t elementID, std::uint64_t size, const QByteArray &body,
                                  int sizeLength = 0)
{
    return id(elementID) + vint(size, sizeLength) + body;
}

inline QByteArray unknownElement(std::uint32_t elementID, const QByteArray &body)
{
    return id(elementID) + unknownSize(8) + body;
}

inline QByteArray uintBytes(std::uint64_t value, int length = 0)
{
    // Big-endian without leading zeros, but at least one byte: 0 gives 00 and 1,000,000 gives 0F
    // 42 40.
    if (length == 0) {
        length = 1;
        while (length < 8 && (value >> (8 * length)) != 0)
            ++length;
    }
    QByteArray out(length, '\0');
    for (int i = length - 1; i >= 0; --i) {
        out[i] = char(value & 0xFF);
        value >>= 8;
    }
    return out;
}

inline QByteArray uintElement(std::uint32_t elementID, std::uint64_t value, int length = 0)
{
    return element(elementID, uintBytes(value, length));
}

inline QByteArray list(const QList<QByteArray> &parts)
{
    QByteArray out;
    for (const QByteArray &part : parts)
        out += part;
    return out;
}

inline QByteArray header()
{
    return element(EBML, element(0x4282, "webm"));
}

inline QByteArray info(std::uint64_t timecodeScale)
{
    return element(Info, uintElement(TimecodeScale, timecodeScale));
}

// A null codec leaves CodecID out while an empty one writes an empty element. Video is left out
// only when both sides are 0.
inline QByteArray trackEntry(std::uint64_t number, std::uint64_t type, const QByteArray &codec, int width = 64,
                             int height = 48)
{
    QByteArray body = uintElement(TrackNumber, number) + uintElement(TrackType, type);
    if (!codec.isNull())
        body += element(CodecID, codec);
    if (width || height)
        body += element(Video, uintElement(PixelWidth, width) + uintElement(PixelHeight, height));
    return element(TrackEntry, body);
}

inline QByteArray tracks(const QList<QByteArray> &entries)
{
    return element(Tracks, list(entries));
}

inline QByteArray vp9Tracks()
{
    return tracks({trackEntry(1, 1, "V_VP9")});
}

// Block header and payload: track, signed relative timecode, flags.
inline QByteArray blockBody(std::uint64_t track, std::int16_t relative, std::uint8_t flags, const QByteArray &payload)
{
    // The cast keeps the two's complement bits, so a relative time of -1 is written as FF FF.
    return vint(track) + uintBytes(std::uint16_t(relative), 2) + QByteArray(1, char(flags)) + payload;
}

inline QByteArray simpleBlock(std::uint64_t track, std::int16_t relative, std::uint8_t flags, const QByteArray &payload)
{
    return element(SimpleBlock, blockBody(track, relative, flags, payload));
}

// For the additional data, null and empty differ: null leaves the element out, empty writes it
// without content.
inline QByteArray blockMore(const QByteArray &additional, std::optional<std::uint64_t> addID = 1)
{
    QByteArray body;
    if (addID)
        body += uintElement(BlockAddID, *addID);
    if (!additional.isNull())
        body += element(BlockAdditional, additional);
    return element(BlockMore, body);
}

inline QByteArray cluster(std::optional<std::uint64_t> timecode, const QList<QByteArray> &children)
{
    QByteArray body;
    if (timecode)
        body += uintElement(Timecode, *timecode);
    return element(Cluster, body + list(children));
}

inline QByteArray file(const QList<QByteArray> &segmentChildren)
{
    return header() + element(Segment, list(segmentChildren));
}

} // namespace quorvel::test::ebml
