#pragma once

#include "Quorvel/controls/GlassFrame.h"
#include "Quorvel/menubar/StatusPillSpec.h"

namespace quorvel {

class ElidedLabel;

// The LIVE / Ready / Offline capsule: a coloured dot and a word on glass,
// tinted red while live. The tooltip belongs to the whole capsule.
class StatusPill : public GlassFrame {
    Q_OBJECT
public:
    explicit StatusPill(QWidget *parent = nullptr);

    void setSpec(const StatusPillSpec &spec);
    const StatusPillSpec &spec() const { return m_spec; }
    QString label() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColours();

    StatusPillSpec m_spec;
    QWidget *m_dot;
    ElidedLabel *m_label;
};

} // namespace quorvel
