#include "widgets/ColumnWidths.h"

#include "store/Settings.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QHeaderView>
#include <QProxyStyle>
#include <QStyleOptionHeader>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <QTimer>

namespace yq {

namespace {

// Header captions cut to their section with "…": a narrow section shows the
// start of its caption, not two glyphs from its middle.
class ElidingHeaderStyle : public QProxyStyle
{
public:
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        if (element == CE_HeaderLabel) {
            if (const auto *header = qstyleoption_cast<const QStyleOptionHeader *>(option)) {
                QStyleOptionHeader elided(*header);
                elided.text = header->fontMetrics.elidedText(header->text, Qt::ElideRight, header->rect.width());
                if (elided.text != header->text)
                    elided.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
                QProxyStyle::drawControl(element, &elided, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

} // namespace

ColumnWidths *ColumnWidths::attach(QTableView *view, const QString &listName, int stretchColumn)
{
    return new ColumnWidths(view, listName, stretchColumn);
}

ColumnWidths::ColumnWidths(QTableView *view, const QString &listName, int stretchColumn)
    : QObject(view)
    , m_view(view)
    , m_stretch(stretchColumn)
    , m_key(QByteArrayLiteral("ui/columns/") + listName.toLatin1())
    , m_save(new QTimer(this))
{
    // A drag resizes many times; the file is written once it ends.
    m_save->setSingleShot(true);
    m_save->setInterval(300);
    connect(m_save, &QTimer::timeout, this, &ColumnWidths::save);
    QHeaderView *header = view->horizontalHeader();
    header->setTextElideMode(Qt::ElideRight);
    auto *style = new ElidingHeaderStyle;
    style->setParent(header);
    header->setStyle(style);
    view->setTextElideMode(Qt::ElideRight);
    const QString stored = Settings::instance().value(SettingKey{m_key.constData(), ""});
    for (const QString &part : stored.split(QLatin1Char(','), Qt::SkipEmptyParts))
        m_user << part.toInt();
    connect(header, &QHeaderView::sectionResized, this, &ColumnWidths::sectionResized);
    view->viewport()->installEventFilter(this);
    if (QAbstractItemModel *model = view->model()) {
        // After the view has taken the new rows.
        const auto later = [this] { QTimer::singleShot(0, this, &ColumnWidths::fit); };
        connect(model, &QAbstractItemModel::modelReset, this, later);
        connect(model, &QAbstractItemModel::rowsInserted, this, later);
    }
    fit();
}

int ColumnWidths::neededWidth(int column) const
{
    QHeaderView *header = m_view->horizontalHeader();
    const QString caption = m_view->model()->headerData(column, Qt::Horizontal).toString();
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    int need = header->fontMetrics().horizontalAdvance(caption) + 4 * margin;
    // The rows a reload shows first, those on screen (at least a screenful
    // of a list not laid out yet): each costs a text layout, so a list of
    // any length is judged by what the user sees.
    const int rowHeight = qMax(1, m_view->verticalHeader()->defaultSectionSize());
    const int onScreen = qBound(kFirstRows, m_view->viewport()->height() / rowHeight + 1, kMostRows);
    const int rows = qMin(m_view->model()->rowCount(), onScreen);
    for (int r = 0; r < rows; ++r)
        need = qMax(need, m_view->sizeHintForIndex(m_view->model()->index(r, column)).width() + 2);
    return need;
}

void ColumnWidths::fit()
{
    if (hasUserWidths()) {
        applyUserWidths();
        return;
    }
    QHeaderView *header = m_view->horizontalHeader();
    if (!m_view->model())
        return;
    m_applying = true;
    for (int c = 0; c < header->count(); ++c) {
        if (header->isSectionHidden(c) || header->sectionSize(c) < kNarrowColumn)
            continue;
        const int need = qMin(kWidestFit, neededWidth(c));
        if (need > header->sectionSize(c))
            header->resizeSection(c, need);
    }
    if (m_stretch >= 0 && m_stretch < header->count() && !header->isSectionHidden(m_stretch)) {
        // Follows the window both ways, never below what the column holds.
        const int spare = m_view->viewport()->width() - header->length();
        const int natural = qMax(header->minimumSectionSize(), qMin(kWidestFit, neededWidth(m_stretch)));
        const int width = qMax(natural, header->sectionSize(m_stretch) + spare);
        if (width != header->sectionSize(m_stretch))
            header->resizeSection(m_stretch, width);
    }
    m_applying = false;
}

bool ColumnWidths::eventFilter(QObject *watched, QEvent *event)
{
    // A wider window gives the stretch column the new room.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize && m_stretch >= 0)
        QTimer::singleShot(0, this, &ColumnWidths::fit);
    return QObject::eventFilter(watched, event);
}

void ColumnWidths::applyUserWidths()
{
    QHeaderView *header = m_view->horizontalHeader();
    m_applying = true;
    for (int c = 0; c < header->count() && c < m_user.size(); ++c) {
        if (m_user[c] > 0 && !header->isSectionHidden(c))
            header->resizeSection(c, m_user[c]);
    }
    m_applying = false;
}

void ColumnWidths::sectionResized()
{
    // Only the user's resizing is remembered (hiding a column gives width 0,
    // which is not kept).
    if (m_applying)
        return;
    QHeaderView *header = m_view->horizontalHeader();
    QList<int> widths;
    for (int c = 0; c < header->count(); ++c)
        widths << (header->isSectionHidden(c) ? 0 : header->sectionSize(c));
    m_user = widths;
    m_save->start();
}

void ColumnWidths::save()
{
    QStringList parts;
    for (int width : std::as_const(m_user))
        parts << QString::number(width);
    Settings::instance().setValue(SettingKey{m_key.constData(), ""}, parts.join(QLatin1Char(',')));
}

} // namespace yq
