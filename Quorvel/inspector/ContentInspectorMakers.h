#pragma once

class QWidget;

namespace quorvel {

class InspectorPart;
struct ContentInspectorContext;

// Where each content kind's inspector is made, one file per kind
// (<Kind>InspectorMaker.cpp): the kind's inspector goes in by changing that
// file's one function. Null leaves the kind without an inspector.
InspectorPart *makeShapeInspector(const ContentInspectorContext &context, QWidget *parent);
InspectorPart *makeTextInspector(const ContentInspectorContext &context, QWidget *parent);
InspectorPart *makeImageInspector(const ContentInspectorContext &context, QWidget *parent);
InspectorPart *makeTickerInspector(const ContentInspectorContext &context, QWidget *parent);
InspectorPart *makeClockInspector(const ContentInspectorContext &context, QWidget *parent);
InspectorPart *makeVideoInspector(const ContentInspectorContext &context, QWidget *parent);
InspectorPart *makeCameraInspector(const ContentInspectorContext &context, QWidget *parent);

} // namespace quorvel
