#pragma once

#include <QStringView>

#include <algorithm>

namespace quorvel {

// Plain comparison by Unicode code points, case-sensitive and not
// locale-aware. QString's own comparison orders UTF-16 code units, which
// puts characters above U+FFFF before U+E000…U+FFFF.
inline bool codePointLess(QStringView a, QStringView b)
{
    const auto fix = [](char16_t unit) -> char16_t {
        if (unit >= 0xE000)
            return char16_t(unit - 0x800);
        if (unit >= 0xD800)
            return char16_t(unit + 0x2000);
        return unit;
    };
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return fix(x) < fix(y);
    }
    return a.size() < b.size();
}

} // namespace quorvel
