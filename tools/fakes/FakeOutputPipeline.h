/*
 * Records each output command in the shared log and in plain fields, and draws nothing itself. The
 * log gives the order of commands across the fakes that share it, while the fields hold the latest
 * state, the counts and the arguments. Frames come from the test, which pushes them through the
 * stored callbacks.
 */
#pragma once

#include "Quorvel/app/services/IOutputPipeline.h"
#include "tools/fakes/CallLog.h"

namespace quorvel::testing {

// Keeps what the model asked of the output; the test plays the video queue
// by calling deliverPreview and deliverSnapshot.
class FakeOutputPipeline final : public IOutputPipeline {
public:
    explicit FakeOutputPipeline(CallLog &log) : m_log(log) { }

    std::optional<Template> liveTemplate;
    // Filled by updateTemplate alone. Both template methods replace `liveTemplate`, so
    // setTemplate(a) followed by updateTemplate(b) leaves b live and one entry here.
    QList<Template> updates;
    // One entry for each start, in order; an empty entry is a start without a camera. The log
    // writes "none" for that case.
    QList<std::optional<QString>> starts;
    int stops = 0;
    int fadeRestarts = 0;
    bool running = false;
    bool mirror = false;
    bool wantsSnapshots = false;
    PreviewCallback onPreview;
    SnapshotCallback onCameraSnapshot;

    void setTemplate(const std::optional<Template> &tpl) override
    {
        m_log.add(QStringLiteral("pipeline.setTemplate ") + (tpl ? tpl->name : QStringLiteral("none")));
        liveTemplate = tpl;
    }
    void updateTemplate(const Template &tpl) override
    {
        m_log.add(QStringLiteral("pipeline.updateTemplate ") + tpl.name);
        liveTemplate = tpl;
        updates << tpl;
    }
    void restartFades() override
    {
        m_log.add(QStringLiteral("pipeline.restartFades"));
        ++fadeRestarts;
    }
    void setMirror(bool value) override
    {
        m_log.add(QStringLiteral("pipeline.setMirror ") + boolText(value));
        mirror = value;
    }
    void setWantsSnapshots(bool wants) override
    {
        m_log.add(QStringLiteral("pipeline.setWantsSnapshots ") + boolText(wants));
        // Only recorded: deliverSnapshot does not look at it, so a test that cares about the flag
        // checks it before delivering.
        wantsSnapshots = wants;
    }
    void start(const std::optional<QString> &cameraID) override
    {
        m_log.add(QStringLiteral("pipeline.start ") + cameraID.value_or(QStringLiteral("none")));
        starts << cameraID;
        running = true;
    }
    void stop() override
    {
        m_log.add(QStringLiteral("pipeline.stop"));
        ++stops;
        running = false;
    }
    bool isRunning() const override { return running; }
    void setOnPreview(PreviewCallback callback) override { onPreview = std::move(callback); }
    void setOnCameraSnapshot(SnapshotCallback callback) override { onCameraSnapshot = std::move(callback); }

    // Runs the callback before returning, whether or not `running` is set. Without a callback the
    // image is dropped.
    void deliverPreview(const QImage &image)
    {
        if (onPreview)
            onPreview(image);
    }
    void deliverSnapshot(const std::optional<QImage> &image)
    {
        if (onCameraSnapshot)
            onCameraSnapshot(image);
    }

private:
    CallLog &m_log;
};

} // namespace quorvel::testing
