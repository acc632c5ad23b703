/*
 * Adapts the concrete output pipeline to the interface the application model uses. The class is
 * only declared ahead here, so that users of this header do not pull in the pipeline's own
 * headers.
 */
#pragma once

#include "Quorvel/app/services/IOutputPipeline.h"

namespace quorvel {

class OutputPipeline;

// The output pipeline as the application model sees it.
class OutputPipelineService final : public IOutputPipeline {
public:
    explicit OutputPipelineService(OutputPipeline &pipeline) : m_pipeline(pipeline) { }

    void setTemplate(const std::optional<Template> &tpl) override;
    void updateTemplate(const Template &tpl) override;
    void restartFades() override;
    void setMirror(bool mirror) override;
    void setWantsSnapshots(bool wants) override;
    void start(const std::optional<QString> &cameraID) override;
    void stop() override;
    bool isRunning() const override;
    void setOnPreview(PreviewCallback callback) override;
    void setOnCameraSnapshot(SnapshotCallback callback) override;

private:
    // Not owned. The pipeline must outlive this object, as each call goes through the reference.
    OutputPipeline &m_pipeline;
};

} // namespace quorvel
