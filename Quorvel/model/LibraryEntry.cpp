#include "Quorvel/model/LibraryEntry.h"

#include "Quorvel/model/LibraryRecipes.h"

#include <algorithm>

namespace quorvel {

namespace {

std::function<Template()> sample(qsizetype index)
{
    return [index] { return Template::samples().at(index); };
}

LibraryEntry row(const char *id, const char *name, int version, std::function<Template()> build)
{
    return LibraryEntry{QString::fromUtf8(id), QString::fromUtf8(name), version, std::move(build)};
}

bool listCarries(const QList<Template> &list, const QString &libraryID)
{
    return std::any_of(list.cbegin(), list.cend(),
                       [&](const Template &t) { return t.libraryID && *t.libraryID == libraryID; });
}

} // namespace

const QList<LibraryEntry> &LibraryEntry::all()
{
    static const QList<LibraryEntry> rows{
        row("lower-third", "Lower Third", 1, sample(0)),
        row("news-ticker", "News Ticker", 1, sample(1)),
        row("time-date", "Time & Date", 1, sample(2)),
        row("vignette", "Soft Vignette", 1, sample(3)),
        row("logo-lower-third", "Lower Third with Logo", 2, &LibraryRecipes::logoLowerThird),
        row("logo-watermark", "Logo Watermark", 2, &LibraryRecipes::logoWatermark),
        row("name-tag", "Name Tag", 2, &LibraryRecipes::nameTag),
        row("on-air", "On Air Show", 2, &LibraryRecipes::onAirShow),
        row("be-right-back", "Be Right Back", 2, &LibraryRecipes::beRightBack),
        row("christmas-lights", "Christmas Lights", 2, &LibraryRecipes::christmasLights),
        row("christmas-frost", "Frosty Christmas", 2, &LibraryRecipes::frostyChristmas),
        row("new-year", "Happy New Year", 2, &LibraryRecipes::happyNewYear),
        row("easter", "Easter", 2, &LibraryRecipes::easter),
        row("birthday", "Birthday", 2, &LibraryRecipes::birthday),
        row("halloween", "Halloween", 2, &LibraryRecipes::halloween),
    };
    return rows;
}

LibraryEntry::MergeResult LibraryEntry::merge(const std::optional<QList<Template>> &loaded,
                                              std::optional<int> storedVersion)
{
    const QList<LibraryEntry> &rows = all();
    MergeResult result;
    result.templates = loaded.value_or(QList<Template>{});
    QList<Template> &list = result.templates;

    int version = loaded ? std::max(storedVersion.value_or(0), 1) : 0;
    result.mustSave = !loaded || version < currentVersion;
    bool adopt = loaded && version < currentVersion;

    // The setting lives apart from the list and is lost when the settings
    // are reset. A list that already holds library templates has been merged
    // before: its other templates are the user's own whatever their names,
    // and the rows it shows tell how far the library had got.
    const bool versionMissing = !storedVersion || *storedVersion < 1;
    if (loaded && versionMissing) {
        for (const LibraryEntry &entry : rows) {
            if (listCarries(list, entry.id)) {
                adopt = false;
                version = std::max(version, entry.version);
            }
        }
    }

    if (adopt) {
        // Only rows the stored version already had can have been saved by an
        // older release under their name; a newer row's name on a template
        // means the user made it.
        for (Template &t : list) {
            if (t.libraryID)
                continue;
            const auto match = std::find_if(rows.cbegin(), rows.cend(),
                                            [&](const LibraryEntry &entry) { return entry.name == t.name; });
            if (match == rows.cend() || match->version > version)
                continue;
            const Template built = match->build();
            t.libraryID = match->id;
            t.layers = built.layers;
            t.transitionDuration = built.transitionDuration;
        }
    }

    for (const LibraryEntry &entry : rows) {
        if (entry.version <= version || listCarries(list, entry.id))
            continue;
        Template built = entry.build();
        built.libraryID = entry.id;
        list.append(built);
    }
    return result;
}

} // namespace quorvel
