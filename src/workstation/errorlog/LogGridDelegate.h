#pragma once

#include "StatusIcons.h"

#include <QColor>
#include <QStyledItemDelegate>

// How each cell of the corrections grid is drawn: rows in two alternating
// shades by their number in the log, the current cell in a third, black
// text, and in the status column the row's status picture in place of its
// text.
class LogGridDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    static inline const QColor kOddRow{0xDA, 0xDA, 0xC5};
    static inline const QColor kEvenRow{0xEC, 0xEC, 0xD9};
    static inline const QColor kCurrentCell{0xD2, 0xE6, 0xD2};

    LogGridDelegate(const StatusIcons& IMG, QObject* parent = nullptr);

    // The background of a cell: by the row's number in the log (the first
    // is number 1), unless the cell is selected or has the focus.
    static QColor background(int row, QStyle::State state);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    void DBGrid1DrawColumnCell(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const;

    const StatusIcons& m_icons;
};
