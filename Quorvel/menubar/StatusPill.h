#pragma once

#include "Quorvel/controls/GlassFrame.h"
#include "Quorvel/menubar/StatusPillContent.h"

namespace quorvel {

class ElidedLabel;

// The LIVE / Ready / Offline capsule: a coloured dot and a word on glass,
// tinted red while live. The tooltip belongs to the whole capsule.
class StatusPill : public GlassFrame {
    Q_OBJECT
public:
    explicit StatusPill(QWidget *parent = nullptr);

    void setContent(const StatusPillContent &content);
    const StatusPillContent &content() const { return m_content; }
    QString label() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColours();

    StatusPillContent m_content;
    QWidget *m_dot;
    ElidedLabel *m_label;
};

} // namespace quorvel
