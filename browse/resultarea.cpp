/*
 * Runs the filter column: a search field, a filter tree between two scroll arrows, and a label for
 * the result. Search text and group go to the FilterManager; the ListModel reports its count back,
 * and onResultCountChanged() turns it into the label's text. The arrows work on the tree's
 * vertical scroll bar: a click steps it once, hovering steps it by timer, and the bar's own
 * signals switch the arrows and stop the timer. The screen pointer may be null, so it is checked
 * before each use.
 */
#include "resultarea.h"

#include "abstractviewdelegate.h"
#include "browsescreen.h"
#include "button.h"
#include "database.h"
#include "filterdelegate.h"
#include "filtermanager.h"
#include "label.h"
#include "lineedit.h"
#include "listmodel.h"
#include "skinapi.h"
#include "skinwidgethelpers.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QPalette>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

QPointer<ExtraView> ExtraView::s_instance;

namespace
{

// The list kind whose delegate takes a group; -1 for the groups that leave the delegates alone.
int delegateKindOf(int group)
{
    // Groups 2, 9, 11, 13 and 18 reach the default, as do numbers outside 1 to 20.
    switch (group) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        return 0;
    case 8:
    case 10:
    case 12:
        return 1;
    case 14:
    case 15:
    case 16:
        return 2;
    case 17:
    case 19:
    case 20:
        return 3;
    default:
        return -1;
    }
}

} // namespace

ExtraView* ExtraView::instance()
{
    // The QPointer turns null when the widget is destroyed, for instance along with a parent it
    // was given, and the next call then builds a new one. It is set only after the constructor has
    // finished, so calling instance() during construction would recurse.
    if (!s_instance)
        s_instance = new ExtraView();
    return s_instance;
}

ExtraView::ExtraView() : QWidget(nullptr)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 1);
    FilterManager* manager = FilterManager::instance();

    m_search = new LineEdit(34, QString(), this);
    m_search->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_search->setAccessibleName(tr("TEXT_FILTER_STICHWORT"));
    m_search->setHintText(tr("TEXT_FILTER_STICHWORT"));
    // The field's own sheet keeps its border colour (grey, red while flashing an error); the
    // rounded paper face around it comes from here.
    setStyleSheet(QStringLiteral("LineEdit { background: #fdf9ed; border-radius: 4px;"
                                 " padding: 2px 4px; }"));
    m_search->setFixedSize(TreeWidth, SearchHeight);
    // Queued both ways: a text the manager sets comes back as an ordinary change later.
    connect(m_search, &QLineEdit::textChanged, manager, &FilterManager::slotLineEditTextChanged,
            Qt::QueuedConnection);
    connect(manager, &FilterManager::searchStringChanged, m_search, &QLineEdit::setText,
            Qt::QueuedConnection);
    // A search without hits: the red border stays until the search text changes.
    connect(
        manager, &FilterManager::searchStringError, m_search,
        [this] { m_search->setErrorStyle(true); }, Qt::QueuedConnection);
    connect(m_search, &QLineEdit::textChanged, m_search,
            [this] { m_search->setErrorStyle(false); });
    layout->addWidget(m_search);

    m_up = makeArrow(SkinPicture::ListUpArrow);
    layout->addWidget(m_up, 0, Qt::AlignHCenter);

    m_tree = new QTreeView(this);
    manager->setFilterView(m_tree);
    QPalette pal = m_tree->palette();
    // Set for all three colour groups, so that the tree stays transparent when its window is
    // inactive or the tree is disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setBrush(group, QPalette::Base, Qt::transparent);
    m_tree->setPalette(pal);
    m_tree->setAutoFillBackground(true);
    m_tree->viewport()->setAutoFillBackground(true);
    m_tree->setAnimated(true);
    m_tree->setFixedWidth(TreeWidth);
    m_tree->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setIndentation(8);
    m_tree->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_tree->setColumnWidth(0, NameColumnWidth);
    m_tree->setColumnWidth(1, CountColumnWidth);
    m_tree->setWordWrap(true);
    m_tree->setAccessibleName(tr("TEXT_FILTER_AUSWAHL"));
    m_tree->setItemDelegate(new FilterDelegate(this));
    connect(m_tree->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &ExtraView::slotRangeChanged);
    connect(m_tree->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ExtraView::slotValueChanged);
    layout->addWidget(m_tree);

    layout->addSpacerItem(new QSpacerItem(1, 2, QSizePolicy::Fixed, QSizePolicy::Fixed));
    m_down = makeArrow(SkinPicture::ListDownArrow);
    layout->addWidget(m_down, 0, Qt::AlignHCenter);
    layout->addSpacing(3);

    m_result = new Label(42, tr("TEXT_FILTER_STATIONALL"), this);
    // Only shows a count: no stop of its own for Tab.
    m_result->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_result);

    // Has no receiver yet: slotDoScrollUpDown() connects the timeout to the direction of the
    // hovered arrow.
    m_scrollTimer = new QTimer(this);
}

ExtraView::~ExtraView() = default;

Button* ExtraView::makeArrow(int pictureId)
{
    auto* button = new Button(pictureId, this);
    button->setMaximumWidth(MaxWidth);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Off until the scroll bar reports that there is something to scroll, through
    // slotRangeChanged() or slotValueChanged().
    button->setEnabled(false);
    connect(button, &Button::clicked, this, &ExtraView::slotUpDownFilter);
    connect(button, &Button::hoverActionStart, this, &ExtraView::slotDoScrollUpDown);
    connect(button, &Button::leaveSignal, this, &ExtraView::slotStopScrollUpDown);
    // Mouse controls beside the tree, whose own keys scroll it: no stop of their own for Tab.
    button->setFocusPolicy(Qt::ClickFocus);
    // Lets eventFilter() take the keys: Return, Enter or Space on an arrow chooses the
    // neighbouring filter row, while a mouse click only scrolls.
    button->installEventFilter(this);
    return button;
}

void ExtraView::connectResultModel(ListModel* model)
{
    connect(model, &ListModel::newResultCount, this, &ExtraView::onResultCountChanged);
}

QString ExtraView::countText(int count)
{
    QString text = QString::number(count);
    // Sets one dot before the last three digits: 12345 becomes 12.345, and 999 stays as it is.
    if (text.size() > 3)
        text.insert(text.size() - 3, QLatin1Char('.'));
    return text;
}

QString ExtraView::resultText(int count, int group)
{
    const QString number = countText(count);
    // With a valid time stored, group 5 shows its day and month in place of the count; otherwise
    // it goes on to the station text below.
    if (group == 5) {
        const QString stored =
            Database::instance()->getSysVal(QStringLiteral("DB_Topsender_Time"), true);
        const QDateTime time = QDateTime::fromString(stored, QStringLiteral("yyyyMMddhhmmss"));
        // Charts never fetched have no date: their (empty) list counts as any station list.
        if (time.isValid())
            return tr("TEXT_FILTER_TOPDATE %1").arg(time.toString(QStringLiteral("dd.MM.")));
    }
    if (group >= 14 && group <= 16)
        return (count == 1 ? tr("%1 TEXT_FILTER_RESULT_RECORD")
                           : tr("%1 TEXT_FILTER_RESULTS_RECORD"))
            .arg(number);
    if (group >= 17 && group <= 20)
        return (count == 1 ? tr("%1 TEXT_FILTER_RESULT_PODCAST")
                           : tr("%1 TEXT_FILTER_RESULTS_PODCAST"))
            .arg(number);
    if (group >= 1 && group <= 7)
        return tr("%1 TEXT_FILTER_RESULTS_STATION").arg(number);
    // Broadcasts, and any number outside the groups.
    return (count == 1 ? tr("%1 TEXT_FILTER_RESULT_BROADCAST")
                       : tr("%1 TEXT_FILTER_RESULTS_BROADCAST"))
        .arg(number);
}

void ExtraView::onResultCountChanged(int count)
{
    const QString search = m_search->text().trimmed();
    // No hits are put down to the search only if some text is left after trimming; a field of
    // blanks gets the ordinary result text.
    m_result->setText(count == 0 && !search.isEmpty()
                          ? tr("%1 TEXT_FILTER_NO_HITS").arg(search)
                          : resultText(count, FilterManager::instance()->currentGroup()));
    if (count > 0)
        if (m_screen)
            m_screen->hideFirstHelp();
}

void ExtraView::setGroup(int group)
{
    FilterManager* manager = FilterManager::instance();
    // Choosing the current group again does nothing, so the tree keeps its expansion and the
    // screen is not switched to the list.
    if (group == manager->currentGroup())
        return;
    if (m_screen)
        m_screen->showCoveredContent();
    manager->setGroup(group);
    // With kind -1 the delegates keep the group they had, although the manager has already taken
    // the new one.
    const int kind = delegateKindOf(group);
    if (m_screen && kind >= 0)
        if (AbstractViewDelegate* delegate = m_screen->delegateOfKind(kind))
            delegate->setGroup(FilterManager::Group(group));
    m_tree->setStyleSheet(resourceText(group == 1 ? QStringLiteral(":/filterview_ebenen_style")
                                                  : QStringLiteral(":/filterview_style")));
    m_tree->setColumnWidth(0, NameColumnWidth);
    m_tree->setColumnWidth(1, CountColumnWidth);
    m_tree->show();
    if (m_screen)
        m_screen->showListView();
}

void ExtraView::slotItemExpanded(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Read before collapseAll(), which closes this row too. Read afterwards it would be false, and
    // choosing an open row would open it again instead of closing it.
    const bool wasExpanded = m_tree->isExpanded(index);
    m_tree->collapseAll();
    m_tree->setExpanded(index, !wasExpanded);
    m_tree->setCurrentIndex(index);
    m_tree->selectionModel()->select(index, QItemSelectionModel::Select);
}

void ExtraView::stepTree(int steps)
{
    QScrollBar* bar = m_tree->verticalScrollBar();
    // setValue() keeps to the bar's range, so a step past either end needs no check here. A real
    // change comes back through slotValueChanged(), which updates the arrows.
    bar->setValue(bar->value() + steps * bar->singleStep());
}

void ExtraView::scrollUp()
{
    stepTree(-1);
}

void ExtraView::scrollDown()
{
    stepTree(1);
}

void ExtraView::chainTabOrderTo(QWidget* list)
{
    QWidget::setTabOrder(m_search, m_tree);
    if (list)
        QWidget::setTabOrder(m_tree, list);
}

void ExtraView::chooseNextRow(int step)
{
    // Without a current row both directions begin at the first one. Otherwise indexBelow() and
    // indexAbove() follow the rows as displayed, passing over the children of collapsed rows, and
    // give an invalid index at the ends, where the choice stays as it is.
    const QModelIndex current = m_tree->currentIndex();
    QModelIndex next;
    if (!current.isValid())
        next = m_tree->model() ? m_tree->model()->index(0, 0) : QModelIndex();
    else
        next = step > 0 ? m_tree->indexBelow(current) : m_tree->indexAbove(current);
    if (!next.isValid())
        return;
    m_tree->setCurrentIndex(next);
    m_tree->scrollTo(next);
    // Taken as the listener's choice of the row, as Enter on the tree takes it.
    Q_EMIT m_tree->activated(next);
}

bool ExtraView::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_up || watched == m_down) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            chooseNextRow(watched == m_down ? 1 : -1);
            // Consumed, so the key does not reach the button as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ExtraView::slotUpDownFilter()
{
    // sender() tells the arrows apart, so this works only as a slot: called directly, it finds no
    // sender and scrolls nothing.
    if (sender() == m_down)
        scrollDown();
    else if (sender() == m_up)
        scrollUp();
}

void ExtraView::slotDoScrollUpDown()
{
    // Removes the slot left from the previous hover. Otherwise, after moving from one arrow to the
    // other, each timeout would step both down and up, and two hovers over the same arrow would
    // double the speed.
    disconnect(m_scrollTimer, &QTimer::timeout, this, nullptr);
    if (sender() == m_down)
        connect(m_scrollTimer, &QTimer::timeout, this, &ExtraView::scrollDown);
    else if (sender() == m_up)
        connect(m_scrollTimer, &QTimer::timeout, this, &ExtraView::scrollUp);
    else
        return;
    m_scrollTimer->start(ScrollIntervalMs);
}

void ExtraView::slotStopScrollUpDown()
{
    // The timeout connection stays in place; the next hover replaces it.
    m_scrollTimer->stop();
}

void ExtraView::slotValueChanged(int value)
{
    // With a maximum of 40, value 0 enables only the down arrow, 40 only the up arrow and 15 both.
    const bool upOn = value != 0;
    m_up->setEnabled(upOn);
    const bool downOn = value != m_tree->verticalScrollBar()->maximum();
    m_down->setEnabled(downOn);
    // At either end a hover scroll has nowhere further to go. Scrolling down from the top is not
    // cut short, because its first step has already left 0 when this runs.
    if (!upOn || !downOn)
        m_scrollTimer->stop();
}

void ExtraView::slotRangeChanged(int min, int max)
{
    Q_UNUSED(min);
    // Needed beside slotValueChanged(): when the tree is first filled the range grows while the
    // value stays 0, so no valueChanged comes and the down arrow would stay off.
    if (max != 0) {
        m_down->setEnabled(true);
        return;
    }
    // Everything fits into the view, so both arrows go off and a hover scroll still running ends.
    m_up->setEnabled(false);
    m_down->setEnabled(false);
    m_scrollTimer->stop();
}
