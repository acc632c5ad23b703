/*
 * Hands each call straight to the pipeline given at construction and keeps no state of its own, so
 * isRunning() answers for that pipeline whoever started it.
 */
#include "Quorvel/app/services/OutputPipelineService.h"

#include "Quorvel/pipeline/OutputPipeline.h"

namespace quorvel {

void OutputPipelineService::setTemplate(const std::optional<Template> &tpl)
{
    m_pipeline.setTemplate(tpl);
}

void OutputPipelineService::updateTemplate(const Template &tpl)
{
    m_pipeline.updateTemplate(tpl);
}

void OutputPipelineService::restartFades()
{
    m_pipeline.restartFades();
}

void OutputPipelineService::setMirror(bool mirror)
{
    m_pipeline.setMirror(mirror);
}

void OutputPipelineService::setWantsSnapshots(bool wants)
{
    m_pipeline.setWantsSnapshots(wants);
}

void OutputPipelineService::start(const std::optional<QString> &cameraID)
{
    m_pipeline.start(cameraID);
}

void OutputPipelineService::stop()
{
    m_pipeline.stop();
}

bool OutputPipelineService::isRunning() const
{
    return m_pipeline.isRunning();
}

void OutputPipelineService::setOnPreview(PreviewCallback callback)
{
    // The pipeline has one slot for the preview callback: setting it again replaces the earlier
    // callback instead of adding a second listener. The snapshot callback below works alike.
    m_pipeline.onPreview = std::move(callback);
}

void OutputPipelineService::setOnCameraSnapshot(SnapshotCallback callback)
{
    m_pipeline.onCameraSnapshot = std::move(callback);
}

} // namespace quorvel
