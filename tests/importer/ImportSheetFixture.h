#pragma once

// What both halves of the import sheet model's tests build on: scans of the
// two kinds of pack, waiting for a stage, and a model brought into the review.

#include "Quorvel/importer/ImportSheetModel.h"
#include "tests/importer/ScriptedImport.h"
#include "tests/support/PollFor.h"

#include <QTest>

namespace quorvel::test {

inline PackScan obsPack(const QString &name, QList<PackScene> scenes)
{
    PackScan scan;
    scan.format = PackScan::Format::obs;
    scan.name = name;
    scan.scenes = std::move(scenes);
    return scan;
}

inline PackScan filesPack(const QString &name, QStringList files)
{
    PackScan scan;
    scan.format = PackScan::Format::files;
    scan.name = name;
    scan.looseFiles = std::move(files);
    return scan;
}

inline ImportSheetModel::Stage waitForStage(ImportSheetModel &model, ImportSheetModel::Stage stage)
{
    return quorvel::testing::pollFor([&] { return model.stage(); }, stage);
}

// A model in the review of `scan` (read from `path`).
inline void review(ImportSheetModel &model, ScriptedImport &script, const QString &path, const PackScan &scan)
{
    script.packs.insert(path, scan);
    model.readPack(path);
    QCOMPARE(waitForStage(model, ImportSheetModel::Stage::review), ImportSheetModel::Stage::review);
}

} // namespace quorvel::test
