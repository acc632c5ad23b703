#pragma once

#include <QObject>

namespace quorvel {

// The views that show the output's pictures, as counted by whoever decides
// when the output runs: it runs while one of them is in front of the user,
// and makes camera snapshots while one of those wants them. A root view
// begins when it comes in front and ends, exactly once, when it leaves
// (ViewDemand keeps that pairing). Main thread only.
class PreviewDemand : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void beginPreview(bool wantsSnapshots) = 0;
    virtual void endPreview(bool wantedSnapshots) = 0;
};

} // namespace quorvel
