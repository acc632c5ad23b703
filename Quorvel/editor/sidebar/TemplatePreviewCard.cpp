/*
 * Keeps a card in step with two templates, the previewed one and the one open in the editor, and
 * draws a thumbnail of the first. Signals from the selection and the template list all lead to
 * refresh(), which copies both templates, updates the texts and buttons, and then draws. Each
 * drawing also decides whether the timer runs, so the timer and renderThumbnail() form a loop that
 * ends by itself. The buttons act on the copies from the last complete refresh and leave the
 * actual changes to TemplateCardRules and EditorSelection.
 */
#include "Quorvel/editor/sidebar/TemplatePreviewCard.h"

#include "Quorvel/app/TemplateEdits.h"
#include "Quorvel/app/TemplateList.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/GlassButton.h"
#include "Quorvel/controls/IconButton.h"
#include "Quorvel/controls/PlainText.h"
#include "Quorvel/editor/EditorPreviewRenderer.h"
#include "Quorvel/editor/EditorSelection.h"
#include "Quorvel/editor/sidebar/CardButtonTitle.h"
#include "Quorvel/editor/sidebar/PreviewThumbnail.h"
#include "Quorvel/editor/sidebar/TemplateCardRules.h"
#include "Quorvel/store/AssetLibrary.h"

#include <QBoxLayout>

namespace quorvel {

// The widget pointers get their values only in the body, so refresh() has to stay the last call:
// it uses the labels, the thumbnail and both buttons. The clock is read once here, and that time
// counts as the start of the fade-ins for the first template shown.
TemplatePreviewCard::TemplatePreviewCard(TemplateEdits &model, EditorSelection &selection, const Clock &clock,
                                         QWidget *parent)
    : FloatingCard(parent),
      m_model(model),
      m_selection(selection),
      m_clock(clock),
      m_renderer(std::make_unique<EditorPreviewRenderer>(clock)),
      m_frameCount([](const QString &assetID) { return AssetLibrary::shared().frameCount(assetID); }),
      m_appeared(clock.now())
{
    // Header: name and summary, then the close button.
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_name = new ElidedLabel(QString(), this);
    m_name->setTextStyle(UiTextStyle::headline);
    m_name->setElideMode(Qt::ElideMiddle);
    m_summary = new ElidedLabel(QString(), this);
    m_summary->setTextStyle(UiTextStyle::caption);
    m_summary->setRole(UiColorRole::secondaryLabel);
    titles->addWidget(m_name);
    titles->addWidget(m_summary);
    // The stretch of 1 gives the titles all spare width, which keeps the close button at the
    // trailing edge.
    header->addLayout(titles, 1);
    m_close = new IconButton(QStringLiteral("xmark"), QStringLiteral("Close the preview"), this);
    m_close->setFocusPolicy(Qt::NoFocus);
    header->addWidget(m_close, 0, Qt::AlignTop);
    rows()->addLayout(header);

    m_thumbnail = new PreviewThumbnail(this);
    rows()->addWidget(m_thumbnail);

    auto *buttons = new QHBoxLayout;
    // refresh() subtracts this same 8 when it fits the Add title, so change both together.
    buttons->setSpacing(8);
    m_add = new GlassButton(QString(), this);
    m_add->setProminent(true);
    m_add->setCompact(true);
    m_add->setSymbol(QStringLiteral("plus.square.on.square"));
    m_add->setFocusPolicy(Qt::NoFocus);
    m_add->setToolTip(QStringLiteral("Adds copies of this template's layers to the template you're editing, in the "
                                     "same places"));
    m_edit = new GlassButton(QStringLiteral("Edit"), this);
    m_edit->setCompact(true);
    m_edit->setFocusPolicy(Qt::NoFocus);
    m_edit->setToolTip(
        QStringLiteral("Open this template for editing instead (double-clicking it in the list does the same)"));
    buttons->addStretch(1);
    buttons->addWidget(m_add);
    buttons->addWidget(m_edit);
    buttons->addStretch(1);
    rows()->addLayout(buttons);

    connect(m_close, &QToolButton::clicked, this, &TemplatePreviewCard::close);
    connect(m_add, &QPushButton::clicked, this, &TemplatePreviewCard::addToTarget);
    connect(m_edit, &QPushButton::clicked, this, &TemplatePreviewCard::open);
    connect(&m_selection, &EditorSelection::selectedTemplateIDsChanged, this, &TemplatePreviewCard::refresh);
    connect(&m_selection, &EditorSelection::openTemplateIDChanged, this, &TemplatePreviewCard::refresh);
    connect(&m_model.list(), &TemplateList::templatesChanged, this, &TemplatePreviewCard::refresh);
    // Only the interval is set here; renderThumbnail() starts the timer when a picture needs
    // another one after it.
    m_timer.setInterval(frameIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &TemplatePreviewCard::renderThumbnail);
    refresh();
}

// Defined here because the header only forward-declares EditorPreviewRenderer, and the unique_ptr
// needs the complete type to delete it.
TemplatePreviewCard::~TemplatePreviewCard() = default;

void TemplatePreviewCard::refresh()
{
    // While the window replaces this card, what it showed stays.
    std::optional<Template> previewed = m_selection.previewedTemplate();
    std::optional<Template> target = m_selection.openTemplateValue();
    if (!previewed || !target)
        return;
    // Another template: its fade-ins play from now, with the same renderer.
    if (m_previewed && m_previewed->id != previewed->id)
        m_appeared = m_clock.now();
    // Replaced only after the id comparison above, which needs the previous template. An edit to
    // the same template keeps its id and so keeps m_appeared: the picture changes but the fade-ins
    // do not replay.
    m_previewed = std::move(previewed);
    m_target = std::move(target);

    m_name->setText(m_previewed->name);
    m_summary->setText(TemplateCardRules::layerSummary(*m_previewed));
    m_thumbnail->setTemplateID(m_previewed->id);
    m_thumbnail->setToolTip(PlainText::toolTip(TemplateCardRules::thumbnailHelp(m_target->name)));
    // A template without layers has nothing to copy, so Add is disabled while Edit stays usable.
    m_add->setEnabled(!m_previewed->layers.isEmpty());
    // Edit keeps its full width and Add gets the rest: with a content width of 300 and an Edit
    // button of 60, the title has 300 - 8 - 60 = 232 to fit in.
    const int editWidth = m_edit->sizeHint().width();
    CardButtonTitle::fit(*m_add, TemplateCardRules::addToPrefix(), m_target->name, QStringLiteral("\u201D"),
                         contentWidth() - 8 - editWidth);
    renderThumbnail();
}

void TemplatePreviewCard::renderThumbnail()
{
    // The first show can come before any refresh has found both templates.
    if (!m_previewed)
        return;
    ++m_renderCount;
    m_thumbnail->setPicture(m_renderer->render(*m_previewed, nullptr, m_appeared, thumbnailPixels));
    // Decided again after every picture, so the timer stops once the
    // fade-ins are over.
    const bool animate = TemplateCardRules::needsAnimation(*m_previewed, m_appeared, m_clock.now(), m_frameCount);
    // Starting a running timer would begin its interval again, so refreshes in quick succession
    // could keep pushing the next frame back.
    if (animate && !m_timer.isActive())
        m_timer.start();
    else if (!animate)
        m_timer.stop();
}

void TemplatePreviewCard::showEvent(QShowEvent *event)
{
    FloatingCard::showEvent(event);
    // hideEvent() stopped the timer, so this drawing both updates the picture and restarts the
    // animation if it is still needed.
    renderThumbnail();
}

void TemplatePreviewCard::hideEvent(QHideEvent *event)
{
    // Nothing is drawn while the card is not seen.
    m_timer.stop();
    FloatingCard::hideEvent(event);
}

void TemplatePreviewCard::addToTarget()
{
    if (!m_previewed || !m_target)
        return;
    // The saved layers, not a draft's; the window then selects the open
    // template alone and the last added layer.
    const QList<QUuid> added = TemplateCardRules::addToTarget(m_model, *m_previewed, m_target->id);
    // The new layers' ids go to the selection only after the copies have been made.
    m_selection.layersAdded(added);
}

void TemplatePreviewCard::open()
{
    if (m_previewed)
        m_selection.openTemplate(m_previewed->id);
}

// The card does not hide itself; it only tells the selection that the preview is over.
void TemplatePreviewCard::close()
{
    m_selection.closePreview();
}

} // namespace quorvel
