/*
 * Paints every grid cell itself. The style draws the cell's text over the background that
 * background() chooses. In the status column, that text is then covered with the StatusIcons
 * picture for the row's status.
 */
#include "LogGridDelegate.h"

#include "LogTableModel.h"

#include <QApplication>
#include <QPainter>

LogGridDelegate::LogGridDelegate(const StatusIcons& IMG, QObject* parent)
    : QStyledItemDelegate(parent), m_icons(IMG) {}

QColor LogGridDelegate::background(int row, QStyle::State state) {
    if (state & (QStyle::State_Selected | QStyle::State_HasFocus)) {
        return kCurrentCell;
    }
    // Row 0 gives (0 + 1) % 2 == 1 and so kOddRow, and row 1 gives kEvenRow, so the shades
    // alternate from the log's first row.
    return (row + 1) % 2 == 1 ? kOddRow : kEvenRow;
}

void LogGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    DBGrid1DrawColumnCell(painter, option, index);
}

void LogGridDelegate::DBGrid1DrawColumnCell(QPainter* painter, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const {
    const QColor fundo = background(index.row(), option.state);

    // The grid's own drawing, in these colours: no highlight or focus frame
    // of the style on top of them.
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    opt.backgroundBrush = fundo;
    opt.palette.setColor(QPalette::Text, Qt::black);
    opt.palette.setColor(QPalette::HighlightedText, Qt::black);
    painter->fillRect(opt.rect, fundo);
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    if (LogTableModel::field(index.column()) == QLatin1String("TIPO_LOG")) {
        // The style's text is painted over with the same background before the picture is drawn,
        // one pixel in from the cell's top-left corner.
        painter->fillRect(option.rect, fundo);
        const int picture = StatusIcons::indexOf(index.data().toString());
        painter->drawImage(option.rect.topLeft() + QPoint(1, 1), m_icons.image(picture));
    }
}
