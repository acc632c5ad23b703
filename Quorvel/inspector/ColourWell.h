#pragma once

#include <QAbstractButton>
#include <QColor>

class QColorDialog;

namespace quorvel {

// A colour swatch (over a checkerboard where it is see-through) that opens
// the inspector's one colour dialog: Qt's own (not the desktop's), without
// a window of its own modality, without OK and Cancel, so every change of
// its colour is a live edit. One dialog serves every well; opening it from
// another well hands it over, and it closes when its well goes.
class ColourWell : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColourWell(bool supportsOpacity, QWidget *parent = nullptr);
    ~ColourWell() override;

    bool supportsOpacity() const { return m_opacity; }
    QColor color() const { return m_color; }
    // Shows the value (silent).
    void setColor(const QColor &color);

    void openDialog();
    bool ownsDialog() const;
    // The shared dialog while one exists.
    static QColorDialog *dialog();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static constexpr QSize swatchSize{44, 22};

signals:
    // The user picked a colour in the dialog.
    void colorPicked(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_opacity;
    QColor m_color = Qt::white;
};

} // namespace quorvel
