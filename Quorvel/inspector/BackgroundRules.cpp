/*
 * Turns choices made in the background controls into template values, keeping no state between
 * calls. lens() joins background() and setBackground() into one read and write path, so code using
 * that lens sees an absent background as kind none. The functions that write through a lens report
 * whether a write happened.
 */
#include "Quorvel/inspector/BackgroundRules.h"

#include "Quorvel/editor/NewLayers.h"
#include "Quorvel/inspector/PictureAccess.h"

namespace quorvel {

TemplateBackground BackgroundRules::background(const Template &tpl)
{
    return tpl.background.value_or(TemplateBackground{});
}

void BackgroundRules::setBackground(Template &tpl, const TemplateBackground &background)
{
    // Clearing drops the fill, picture and fit along with the kind, so choosing None and then
    // Colour starts from a default TemplateBackground.
    if (background.kind == BackgroundKind::none)
        tpl.background.reset();
    else
        tpl.background = background;
}

FieldLens<TemplateBackground> BackgroundRules::lens(const TemplateLens &templateLens)
{
    return templateField(templateLens)
        .project<TemplateBackground>([](const Template &tpl) { return background(tpl); },
                                     [](Template &tpl, const TemplateBackground &value) { setBackground(tpl, value); });
}

TemplateBackground BackgroundRules::withKind(TemplateBackground background, BackgroundKind kind)
{
    background.kind = kind;
    Fill &fill = background.fill;
    switch (kind) {
    case BackgroundKind::none:
    case BackgroundKind::image:
        break;
    case BackgroundKind::color:
        // A gradient whose first stop is red turns solid red, while an already solid fill keeps
        // its colour. The empty check guards first(), which needs at least one stop.
        if (fill.kind != FillKind::solid)
            fill = Fill::solid(fill.stops.isEmpty() ? fill.color : fill.stops.first().color);
        break;
    case BackgroundKind::gradient:
        if (fill.kind == FillKind::clear || fill.kind == FillKind::solid)
            fill = Fill::defaultGradient();
        break;
    }
    return background;
}

bool BackgroundRules::setKind(const FieldLens<TemplateBackground> &background, BackgroundKind kind,
                              const PictureAccess &pictures)
{
    const std::optional<TemplateBackground> current = background.read();
    if (!current)
        return false;
    TemplateBackground chosen = withKind(*current, kind);
    // withKind() leaves assetID alone, so going from Image to Colour and back reuses the picture
    // without asking. The changes sit in a local copy until the write, so a cancel can simply
    // return.
    if (kind == BackgroundKind::image && !chosen.assetID) {
        const std::optional<QString> assetID = pictures.chooseAndImport();
        if (!assetID)
            return false;
        chosen.assetID = *assetID;
    }
    return background.write(chosen);
}

bool BackgroundRules::chooseImage(const FieldLens<TemplateBackground> &background, const PictureAccess &pictures)
{
    const std::optional<QString> assetID = pictures.chooseAndImport();
    if (!assetID)
        return false;
    // The kind must already be something other than none, or setBackground() discards the picture
    // with the rest.
    return background.edit([&assetID](TemplateBackground &value) { value.assetID = *assetID; });
}

TemplateBackground BackgroundRules::withColour(TemplateBackground background, const RGBA &colour)
{
    background.fill = Fill::solid(colour);
    return background;
}

bool BackgroundRules::needsWebcamWarning(const Template &tpl)
{
    if (!background(tpl).isVisible())
        return false;
    for (const Layer &layer : tpl.layers)
        if (std::holds_alternative<CameraContent>(layer.content))
            return false;
    return true;
}

Layer BackgroundRules::smallerWebcamLayer()
{
    // On a 1920 × 1080 canvas, 75 % is 1440 × 810, leaving margins of (1920 − 1440) / 2 = 240 and
    // (1080 − 810) / 2 = 135.
    return NewLayers::webcam(LayerFrame{240, 135, 1440, 810});
}

std::optional<QUuid> BackgroundRules::makeWebcamSmaller(const TemplateLens &templateLens)
{
    // Built before the edit so that the id returned is the one inserted.
    const Layer layer = smallerWebcamLayer();
    if (!templateLens.edit([&layer](Template &tpl) { tpl.layers.prepend(layer); }))
        return std::nullopt;
    return layer.id;
}

QString BackgroundRules::kindTitle(BackgroundKind kind)
{
    switch (kind) {
    case BackgroundKind::none:
        return QStringLiteral("None");
    case BackgroundKind::color:
        return QStringLiteral("Colour");
    case BackgroundKind::gradient:
        return QStringLiteral("Gradient");
    case BackgroundKind::image:
        return QStringLiteral("Image");
    }
    return {};
}

QString BackgroundRules::fitTitleOf(ImageFit fit)
{
    switch (fit) {
    case ImageFit::fit:
        return QStringLiteral("Fit");
    case ImageFit::fill:
        return QStringLiteral("Fill");
    case ImageFit::stretch:
        return QStringLiteral("Stretch");
    }
    return {};
}

} // namespace quorvel
