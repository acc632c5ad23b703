/*
 * Shows a title and a content widget side by side when the width allows it, and stacked otherwise.
 * A private layout does the work: measure() works out both sizes from the size hints,
 * fitsSideBySide() picks one for a width, and heightForWidth() and setGeometry() both go by that
 * choice, so the height asked for matches the placement. The last choice made is kept in the
 * layout, where isSideBySide() reads it.
 */
#include "Quorvel/controls/AdaptiveRow.h"

#include "Quorvel/controls/ElidedLabel.h"
#include "Quorvel/controls/FitContainer.h"

#include <QLayout>

namespace quorvel {

// With a title of 100 by 20 and content of 200 by 30, side by side needs 300 plus sideSpacing by
// 30, and stacked needs 200 by 50 plus stackSpacing.
AdaptiveRow::Arrangement AdaptiveRow::measure(QSize titleHint, QSize contentHint)
{
    Arrangement a;
    a.sideBySide = QSize(titleHint.width() + sideSpacing + contentHint.width(),
                         std::max(titleHint.height(), contentHint.height()));
    a.stacked = QSize(std::max(titleHint.width(), contentHint.width()),
                      titleHint.height() + stackSpacing + contentHint.height());
    return a;
}

// Places the two items by the arrangement that fits, chosen from their size
// hints only.
class AdaptiveRow::RowLayout : public QLayout {
public:
    RowLayout(QWidget *parent, QWidget *title, QWidget *content) : QLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        // A QWidgetItem does not own its widget; the layout owns the two items, and the row owns
        // the widgets as their parent.
        m_title = new QWidgetItem(title);
        m_content = new QWidgetItem(content);
    }
    ~RowLayout() override
    {
        // An item handed out by takeAt() is null here, so it is not deleted twice.
        delete m_title;
        delete m_content;
    }

    // The arrangement used by the last setGeometry(); true until the first one.
    bool sideBySide = true;

    // The two items are fixed at construction, so others are not accepted.
    void addItem(QLayoutItem *) override { }
    int count() const override { return int(items().size()); }
    // value() gives null for an index out of range, which is how Qt finds the end of a layout.
    QLayoutItem *itemAt(int index) const override { return items().value(index); }
    // Qt takes an item out when its widget is deleted elsewhere.
    QLayoutItem *takeAt(int index) override
    {
        QLayoutItem *item = itemAt(index);
        // Compared by pointer because indexes shift: once the title is gone, the content is at
        // index 0. The caller owns the item it gets.
        if (item == m_title)
            m_title = nullptr;
        else if (item == m_content)
            m_content = nullptr;
        return item;
    }
    Qt::Orientations expandingDirections() const override
    {
        return m_content ? m_content->expandingDirections() : Qt::Orientations();
    }
    bool hasHeightForWidth() const override { return true; }

    Arrangement arrangement() const { return measure(hintOf(m_title), hintOf(m_content)); }
    bool fitsSideBySide(int width) const
    {
        const Arrangement a = arrangement();
        // The forms are listed widest first, so index 0 means side by side.
        return FitContainer::chooseFittingForm({a.sideBySide.width(), a.stacked.width()}, width) == 0;
    }

    int heightForWidth(int width) const override
    {
        const Arrangement a = arrangement();
        return fitsSideBySide(width) ? a.sideBySide.height() : a.stacked.height();
    }
    // Asks for the wide form, so the row stacks only when it is given less.
    QSize sizeHint() const override { return arrangement().sideBySide; }
    QSize minimumSize() const override
    {
        // Built from the items' own minimums, not from the side by side width; otherwise a parent
        // layout could not make the row narrow enough to stack.
        const QSize title = m_title ? m_title->minimumSize() : QSize(0, 0);
        const QSize content = m_content ? m_content->minimumSize() : QSize(0, 0);
        return QSize(std::max(title.width(), content.width()), std::max(title.height(), content.height()));
    }

    void setGeometry(const QRect &rect) override
    {
        QLayout::setGeometry(rect);
        // With one widget gone, the other keeps the place it had.
        if (!m_title || !m_content)
            return;
        const QSize title = m_title->sizeHint();
        const QSize content = m_content->sizeHint();
        const bool contentGrows = m_content->expandingDirections() & Qt::Horizontal;
        // Chosen by the same test as in heightForWidth(), so the two agree for the same width.
        sideBySide = fitsSideBySide(rect.width());
        if (sideBySide) {
            const int height = std::max(title.height(), content.height());
            // Centres the title on the taller item: a title of 20 beside content of 30 starts 5
            // lower.
            const int titleTop = rect.top() + (height - title.height()) / 2;
            int contentWidth = std::min(content.width(), rect.width() - title.width() - sideSpacing);
            // Content that expands takes all the width left by the title, up to its own maximum,
            // in place of its hint.
            if (contentGrows)
                contentWidth = std::min(rect.width() - title.width() - sideSpacing, m_content->maximumSize().width());
            m_title->setGeometry(QRect(rect.left(), titleTop, title.width(), title.height()));
            // QRect::right() is left plus width minus 1, hence the added 1. In a row from 0 that
            // is 300 wide, content of 80 starts at 299 + 1 - 80 = 220 and ends flush with the
            // right edge.
            m_content->setGeometry(QRect(rect.right() + 1 - contentWidth, rect.top() + (height - content.height()) / 2,
                                         contentWidth, content.height()));
        } else {
            // Cut to the row's width, as even the stacked form can be wider than the space given.
            m_title->setGeometry(QRect(rect.left(), rect.top(), std::min(title.width(), rect.width()), title.height()));
            const int contentWidth = contentGrows ? std::min(rect.width(), m_content->maximumSize().width())
                                                  : std::min(content.width(), rect.width());
            m_content->setGeometry(
                QRect(rect.left(), rect.top() + title.height() + stackSpacing, contentWidth, content.height()));
        }
    }

private:
    static QSize hintOf(const QLayoutItem *item) { return item ? item->sizeHint() : QSize(0, 0); }
    QList<QLayoutItem *> items() const
    {
        QList<QLayoutItem *> list;
        if (m_title)
            list.append(m_title);
        if (m_content)
            list.append(m_content);
        return list;
    }

    QLayoutItem *m_title;
    QLayoutItem *m_content;
};

AdaptiveRow::AdaptiveRow(const QString &title, QWidget *content, QWidget *parent)
    : QWidget(parent), m_title(new ElidedLabel(title, this)), m_content(content)
{
    // The row becomes the parent, so the content is destroyed with it.
    content->setParent(this);
    m_layout = new RowLayout(this, m_title, content);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Marks the height as depending on the width, since stacking makes the row taller.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool AdaptiveRow::isSideBySide() const
{
    // Reflects the last layout pass, so it can lag behind a change of text or size until the next
    // one.
    return m_layout->sideBySide;
}

} // namespace quorvel
