/*
 * Checks the arithmetic of wrapping and fitting and the widgets built on it: flow lines, the
 * choice of a form for a width, a row that sits side by side or stacks, and the checkerboard fill.
 * Static functions are first tried on bare numbers, then widgets are resized so that the same
 * rules show in their geometry. Qt Test calls a function ending in _data first and runs the test
 * of the same name once for each row it adds. Tests that show a window wait until it is exposed
 * before they look at it.
 */
#include "Quorvel/controls/AdaptiveRow.h"
#include "Quorvel/controls/Checkerboard.h"
#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/FitContainer.h"
#include "Quorvel/controls/FlowGeometry.h"
#include "Quorvel/controls/FlowLayout.h"

#include <QBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

using namespace quorvel;

// Wrapping, fitting and the checkerboard.
class TestLayouts : public QObject {
    Q_OBJECT
private slots:
    void flowMeasure_data();
    void flowMeasure();
    void flowPlacesTopAlignedLines();
    void flowLayoutHeightFollowsWidth();
    void chooseFittingForm_data();
    void chooseFittingForm();
    void fitContainerSwitchesBothWaysWithoutOscillating();
    void fitContainerMeasuresAgainWhenAFormChanges();
    void adaptiveRowStacksWhenNarrowAndKeepsItsControl();
    void checkerboardPixels();
    void checkerboardWithoutUsableSquares_data();
    void checkerboardWithoutUsableSquares();
};

namespace {

QList<QSizeF> sizes(std::initializer_list<std::pair<double, double>> list)
{
    QList<QSizeF> result;
    for (const auto &[w, h] : list)
        result.append(QSizeF(w, h));
    return result;
}

// A form of a fixed ideal size.
class Block : public QWidget {
public:
    explicit Block(QSize size) : m_size(size) { }
    QSize sizeHint() const override { return m_size; }
    // Both hints give the same size, so a container measures the same width whichever of the two
    // it asks for.
    QSize minimumSizeHint() const override { return m_size; }
    void setHint(QSize size)
    {
        m_size = size;
        // Tells the parent that the hint changed. Without it a container has no cue to measure
        // again and would go on using the old size.
        updateGeometry();
    }

private:
    QSize m_size;
};

} // namespace

void TestLayouts::flowMeasure_data()
{
    QTest::addColumn<QList<QSizeF>>("children");
    QTest::addColumn<double>("proposed"); // NaN: none
    QTest::addColumn<QSizeF>("size");
    // The column holds a plain double, so NaN carries "no width proposed" through the table;
    // flowMeasure() turns it into an empty optional.
    const double none = std::numeric_limits<double>::quiet_NaN();
    // Two children take 100 + 8 + 100 = 208; the third would end at 316, past 250, so it starts a
    // second line. Each line is as tall as its tallest child, 30 and 25, with a gap of 8.
    QTest::newRow("third child wraps") << sizes({{100, 20}, {100, 30}, {100, 25}}) << 250.0 << QSizeF(208, 30 + 8 + 25);
    QTest::newRow("no proposal: one line") << sizes({{100, 20}, {100, 30}, {100, 25}}) << none << QSizeF(316, 30);
    // 50 + 8 + 400 passes 250, and so does 400 + 8 + 50, so each child gets its own line. The
    // reported width stops at the proposal instead of growing to 400.
    QTest::newRow("wider child alone, width is the proposal")
        << sizes({{50, 10}, {400, 20}, {50, 10}}) << 250.0 << QSizeF(250, 10 + 8 + 20 + 8 + 10);
    QTest::newRow("first child wider than the proposal") << sizes({{400, 20}}) << 250.0 << QSizeF(250, 20);
    // 100 + 8 + 100 is exactly 208: a child wraps only when it would pass the width, not when it
    // reaches it.
    QTest::newRow("exact fit stays on the line") << sizes({{100, 20}, {100, 20}}) << 208.0 << QSizeF(208, 20);
    QTest::newRow("no children") << QList<QSizeF>{} << 250.0 << QSizeF(0, 0);
    QTest::newRow("no children, no proposal") << QList<QSizeF>{} << none << QSizeF(0, 0);
}

void TestLayouts::flowMeasure()
{
    QFETCH(QList<QSizeF>, children);
    QFETCH(double, proposed);
    QFETCH(QSizeF, size);
    // NaN is unequal even to itself, so it has to be found with isnan() and not by comparing.
    const std::optional<double> width = std::isnan(proposed) ? std::nullopt : std::optional<double>(proposed);
    QCOMPARE(FlowGeometry::measure(children, 8, 8, width), size);
}

// The gaps differ on purpose of the numbers below, 8 between children and 6 between lines, so
// swapping the two would move the frames. The area starts at (10, 5), which shows that frames are
// offset by its origin.
void TestLayouts::flowPlacesTopAlignedLines()
{
    const QList<QRectF> frames
        = FlowGeometry::place(sizes({{100, 20}, {100, 30}, {100, 25}, {300, 10}}), 8, 6, QRectF(10, 5, 250, 500));
    QCOMPARE(frames.size(), 4);
    QCOMPARE(frames[0], QRectF(10, 5, 100, 20));
    // The second child starts at 10 + 100 + 8 = 118 and ends at 218. A third would end at 326,
    // past the right edge at 260.
    QCOMPARE(frames[1], QRectF(118, 5, 100, 30)); // top-aligned with the first
    QCOMPARE(frames[2], QRectF(10, 41, 100, 25)); // 5 + 30 + 6
    // The line above ends at 41 + 25 = 66, and 6 more gives 72. The child keeps its 300 although
    // the area is 250 wide.
    QCOMPARE(frames[3], QRectF(10, 72, 300, 10)); // alone, not squeezed
}

void TestLayouts::flowLayoutHeightFollowsWidth()
{
    QWidget holder;
    auto *flow = new FlowLayout(&holder, 8, 8);
    for (int i = 0; i < 3; ++i)
        flow->addWidget(new Block(QSize(100, 20)));
    QVERIFY(flow->hasHeightForWidth());
    // With no width given the hint is a single line: 3 × 100 + 2 × 8 = 316.
    QCOMPARE(flow->sizeHint(), QSize(316, 20));
    // At 250 two blocks share the first line and the third wraps: 20 + 8 + 20 = 48.
    QCOMPARE(flow->heightForWidth(250), 48);
    QCOMPARE(flow->heightForWidth(400), 20);
    // The layout can shrink until only one block fits across.
    QCOMPARE(flow->minimumSize(), QSize(100, 20));
    holder.resize(250, 48);
    // The holder is never shown, so no layout pass comes by itself and the geometry is set by
    // hand.
    flow->setGeometry(QRect(0, 0, 250, 48));
    QCOMPARE(flow->itemAt(2)->widget()->geometry(), QRect(0, 28, 100, 20));
    // Hidden children take no room.
    flow->itemAt(1)->widget()->hide();
    // The two blocks left need 100 + 8 + 100 = 208, which fits in 250, so one line of 20 remains.
    QCOMPARE(flow->heightForWidth(250), 20);
}

// Widths stand in order of preference. The first one not above the available width wins, so 300
// fits 300 but at 299 the choice moves on to 200. If none fits, the last is taken; an empty list
// gives -1.
void TestLayouts::chooseFittingForm_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<int>("available");
    QTest::addColumn<int>("index");
    QTest::newRow("first fits") << QList<int>{300, 200, 100} << 300 << 0;
    QTest::newRow("second fits") << QList<int>{300, 200, 100} << 299 << 1;
    QTest::newRow("none fits: the last") << QList<int>{300, 200, 100} << 50 << 2;
    QTest::newRow("no forms") << QList<int>{} << 500 << -1;
}

void TestLayouts::chooseFittingForm()
{
    QFETCH(QList<int>, widths);
    QFETCH(int, available);
    QFETCH(int, index);
    QCOMPARE(FitContainer::chooseFittingForm(widths, available), index);
}

void TestLayouts::fitContainerSwitchesBothWaysWithoutOscillating()
{
    FitContainer container;
    auto *wide = new Block(QSize(400, 30));
    auto *narrow = new Block(QSize(150, 60));
    container.addForm(wide);
    container.addForm(narrow);
    QCOMPARE(container.sizeHint(), QSize(400, 30));
    QCOMPARE(container.minimumSizeHint(), QSize(150, 60));
    // The spy starts after the forms are added, so it records only switches from here on.
    QSignalSpy switched(&container, &FitContainer::currentIndexChanged);

    container.resize(500, 30);
    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));
    QCOMPARE(container.currentIndex(), 0);
    QVERIFY(!wide->isHidden());
    QVERIFY(narrow->isHidden());
    QCOMPARE(container.heightForWidth(500), 30);

    // One pixel below the wide form's 400 is enough to switch.
    container.resize(399, 60);
    QCOMPARE(container.currentIndex(), 1);
    QVERIFY(wide->isHidden());
    QCOMPARE(container.heightForWidth(399), 60);

    // The way back happens at exactly 400, the same limit as the way out: there is no dead band
    // between the two forms.
    container.resize(400, 30);
    QCOMPARE(container.currentIndex(), 0);
    // The count so far is the baseline for the loop, so the test doesn't depend on how many
    // signals the first showing sent.
    const int switches = switched.count();
    // Showing a form changes no measure: resizing at the same width again
    // and letting layouts settle switches nothing.
    for (int i = 0; i < 5; ++i) {
        // Only the height changes, from 30 to 34, while the width that decides the form stays at
        // 400.
        container.resize(400, 30 + i);
        QCoreApplication::processEvents();
    }
    QCOMPARE(switched.count(), switches);
    QCOMPARE(container.currentIndex(), 0);
}

void TestLayouts::fitContainerMeasuresAgainWhenAFormChanges()
{
    FitContainer container;
    auto *first = new Block(QSize(300, 30));
    container.addForm(first);
    container.addForm(new Block(QSize(100, 30)));
    container.resize(320, 30);
    container.show();
    QVERIFY(QTest::qWaitForWindowExposed(&container));
    QCOMPARE(container.currentIndex(), 0);
    // The first form grows (a longer title): it no longer fits.
    first->setHint(QSize(360, 30));
    // The changed hint reaches the container through the event loop, so events must run before the
    // index is read.
    QCoreApplication::processEvents();
    QCOMPARE(container.currentIndex(), 1);
    // The hint still follows the first form, although the second is the one shown at 320.
    QCOMPARE(container.sizeHint(), QSize(360, 30));
}

void TestLayouts::adaptiveRowStacksWhenNarrowAndKeepsItsControl()
{
    auto *edit = new QLineEdit;
    edit->setFixedWidth(120);
    AdaptiveRow row(QStringLiteral("Time zone"), edit);
    // Side by side the widths add up with a gap of 8 and the taller part sets the height. Stacked,
    // the wider part sets the width and the heights add up with a gap of 6, which makes 46.
    const AdaptiveRow::Arrangement a = AdaptiveRow::measure(QSize(70, 16), QSize(120, 24));
    QCOMPARE(a.sideBySide, QSize(70 + 8 + 120, 24));
    QCOMPARE(a.stacked, QSize(120, 16 + 6 + 24));

    const int sideBySideWidth = row.sizeHint().width();
    row.resize(sideBySideWidth + 40, row.heightForWidth(sideBySideWidth + 40));
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QVERIFY(row.isSideBySide());
    QCOMPARE(edit->geometry().right(), row.rect().right()); // the control at the trailing edge
    // The control starts above the bottom of the title, so the two overlap vertically and share a
    // line.
    QCOMPARE(edit->geometry().top() < row.titleLabel()->geometry().bottom(), true);

    // A widget has keyboard focus only in the active window, so the row must be active before
    // hasFocus() can hold.
    row.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&row));
    edit->setFocus();
    QVERIFY(edit->hasFocus());
    // One pixel less than the side-by-side width must already stack the row.
    const int narrow = sideBySideWidth - 1;
    row.resize(narrow, row.heightForWidth(narrow));
    QCoreApplication::processEvents();
    QVERIFY(!row.isSideBySide());
    QVERIFY(row.heightForWidth(narrow) > row.heightForWidth(sideBySideWidth));
    QVERIFY(edit->geometry().top() >= row.titleLabel()->geometry().bottom());
    QCOMPARE(edit->geometry().left(), 0);
    // Stacking has to move the same control, not reparent or replace it: a half-typed entry and
    // the focus would not survive that.
    QCOMPARE(edit->parentWidget(), &row);
    QVERIFY(edit->hasFocus());

    row.resize(sideBySideWidth, row.heightForWidth(sideBySideWidth));
    QCoreApplication::processEvents();
    QVERIFY(row.isSideBySide());
}

void TestLayouts::checkerboardPixels()
{
    // Starting from a transparent image, an alpha of 255 everywhere proves that the squares cover
    // the whole area.
    QImage image(50, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Checkerboard::paint(painter, QRectF(0, 0, 50, 30), 12);
    painter.end();
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 50; ++x) {
            const QRgb p = image.pixel(x, y);
            QVERIFY(qAlpha(p) == 255 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
        }
    }
    const auto grey = [&](int x, int y) { return qRed(image.pixel(x, y)); };
    // Greys out of 255: 0.30 × 255 = 76.5 gives 77 and 0.22 × 255 = 56.1 gives 56.
    const int light = 77; // 0.30
    const int dark = 56; // 0.22
    // A square is light when its column plus row is even. Pixel (13, 1) lies in column 13 / 12 = 1
    // and row 0, which is odd and so dark.
    QCOMPARE(grey(1, 1), light); // the top-left square is the lighter one
    QCOMPARE(grey(13, 1), dark);
    QCOMPARE(grey(13, 13), light);
    QCOMPARE(grey(1, 13), dark);
    // The fifth column and third row are cut by the edges.
    QCOMPARE(grey(49, 1), light); // column 4, row 0: even
    QCOMPARE(grey(49, 29), light); // column 4, row 2: even
    QCOMPARE(grey(37, 29), dark); // column 3, row 2: odd
    // Square edges fall on whole pixels: no blended greys.
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 50; ++x) {
            const int v = qRed(image.pixel(x, y));
            QVERIFY2(v == light || v == dark, qPrintable(QStringLiteral("%1,%2 = %3").arg(x).arg(y).arg(v)));
        }
    }
}

// Sizes that give no grid to step through. NaN has its own row because it passes a plain "size <=
// 0" test unnoticed.
void TestLayouts::checkerboardWithoutUsableSquares_data()
{
    QTest::addColumn<double>("size");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -4.0;
    QTest::newRow("not finite") << std::numeric_limits<double>::infinity();
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
}

void TestLayouts::checkerboardWithoutUsableSquares()
{
    QFETCH(double, size);
    QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Checkerboard::paint(painter, QRectF(0, 0, 20, 20), size);
    painter.end();
    // Only the base grey.
    for (int y = 0; y < 20; y += 3) {
        // Every third pixel is enough for a flat fill. rgb() carries an alpha of 255, so the
        // comparison also requires the fill to be opaque.
        for (int x = 0; x < 20; x += 3)
            QCOMPARE(image.pixel(x, y), Checkerboard::baseColor().rgb());
    }
}

// Widgets and pixmaps need a full application object, which this macro creates before it runs the
// tests.
QTEST_MAIN(TestLayouts)
#include "tst_layouts.moc"
