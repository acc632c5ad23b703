// libFuzzer entry for the template JSON decoder: any input ends in decoded
// values or the decoder's error. What decodes has no number that is not
// finite, and encodes and decodes again to the same value; the list read
// template by template keeps exactly the templates the strict read keeps.

#include "Quorvel/model/TemplateJSON.h"

#include <cstdlib>

using namespace quorvel;

namespace {

// Encoding refuses numbers that are not finite, so the round trip checks
// that the decoder let none in.
void roundTrip(const QList<Template> &templates)
{
    QList<Template> again;
    try {
        again = TemplateJSON::decodeTemplates(TemplateJSON::encodeTemplates(templates, TemplateJSON::Style::compact));
    } catch (const TemplateJSONError &) {
        std::abort();
    }
    if (again != templates)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray json = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));

    std::optional<QList<Template>> strict;
    try {
        strict = TemplateJSON::decodeTemplates(json);
        roundTrip(*strict);
    } catch (const TemplateJSONError &) { }

    try {
        QList<TemplateJSONError> setAside;
        const QList<Template> each = TemplateJSON::decodeEachTemplate(json, &setAside);
        roundTrip(each);
        // The strict read succeeds exactly when nothing is set aside, and
        // then both keep the same templates.
        if (strict.has_value() != setAside.isEmpty() || (strict && *strict != each))
            std::abort();
    } catch (const TemplateJSONError &) {
        if (strict)
            std::abort();
    }

    try {
        const Template single = TemplateJSON::decodeTemplate(json);
        roundTrip({single});
    } catch (const TemplateJSONError &) { }

    try {
        const Hotkey hotkey = TemplateJSON::decodeHotkey(json);
        if (TemplateJSON::decodeHotkey(TemplateJSON::encodeHotkey(hotkey)) != hotkey)
            std::abort();
    } catch (const TemplateJSONError &) { }
    return 0;
}
