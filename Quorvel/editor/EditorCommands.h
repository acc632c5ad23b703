#pragma once

#include "Quorvel/editor/EditorKeys.h"
#include "Quorvel/editor/NewLayers.h"
#include "Quorvel/model/Template.h"

#include "platform/Clock.h"

#include <QObject>
#include <QPointF>
#include <QStringList>
#include <QUuid>

#include <optional>

class QMimeData;

namespace quorvel {

class OutputControl;
class TemplateEdits;
class EditorSelection;
class TemplateEditor;

// What the toolbar, the keys and the canvas drops do to the open template:
// add layers (each selected once added), undo and redo, copy, paste,
// duplicate, delete, nudge and deselect the selected layer, replay the
// fades, import media and take dropped files and templates. Every change
// goes through the editor's template binding, or, for layers copied in or
// finished later, through the model's operations by the template's id.
class EditorCommands : public QObject {
    Q_OBJECT
public:
    // The editor, the model's parts and the selection outlive the commands; `clock` is the
    // media clock the fades count on.
    EditorCommands(TemplateEditor &editor, TemplateEdits &edits, OutputControl &output, EditorSelection &selection,
                   const Clock &clock, QObject *parent = nullptr);

    const QUuid &templateID() const { return m_templateID; }

    // Appends the layer on top (one edit) and selects it.
    void addLayer(const Layer &layer);
    void addText();
    void addShape(ShapeType type);
    void addTicker();
    void addClock(NewLayers::ClockKind kind);
    // Selects the template's webcam layer, or puts a new one behind all
    // others (one edit) and selects it: never a second webcam layer.
    void addWebcam();
    // Asks for pictures and videos: the pictures are added first, in the
    // order chosen, then the videos one after another.
    void addMedia();
    // Imports the videos strictly one after another, each centred and
    // selected once added; returns at once.
    void addVideoLayers(const QStringList &paths);
    // The editor replays the fade-ins from now, and so does the camera
    // output when this template is live.
    void playFades();

    bool canUndo() const;
    bool canRedo() const;
    void undo();
    void redo();

    // The key commands; each true when it acted.
    bool copySelectedLayer();
    bool paste();
    bool duplicateSelectedLayer();
    bool deselect();
    bool deleteSelectedLayer();
    bool nudgeSelectedLayer(double dx, double dy);
    KeyState keyState() const;
    // Runs a decided command (save and save as through the editor).
    void perform(const KeyCommand &command);

    // Canvas drops at a point in design units: local files first (pictures
    // at once, videos each imported on its own), else a template payload.
    static bool acceptsDrop(const QMimeData &data);
    void drop(const QMimeData &data, const QPointF &designPoint);
    // Every dropped file is centred on the point.
    void addDroppedFile(const QString &path, const QPointF &designPoint);
    // Adds the dropped template's layers (its draft when it has one); not
    // the open template onto itself.
    void addDroppedTemplate(const QUuid &droppedID);

private:
    Template read() const;
    void write(const Template &tpl);
    void select(const std::optional<QUuid> &layerID);
    std::optional<QUuid> selectedLayerID() const;

    TemplateEditor &m_editor;
    TemplateEdits &m_edits;
    OutputControl &m_output;
    EditorSelection &m_selection;
    const Clock &m_clock;
    const QUuid m_templateID;
};

} // namespace quorvel
