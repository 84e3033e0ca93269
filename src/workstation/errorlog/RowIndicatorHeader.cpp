/*
 * Draws a row indicator: a vertical header with fixed, unclickable sections that paints a triangle
 * in the current row's section. It listens to the selection model's currentChanged signal, moves
 * that connection whenever the model is replaced, and repaints when the current row changes.
 */
#include "RowIndicatorHeader.h"

#include <QItemSelectionModel>
#include <QPainter>
#include <QPolygon>

RowIndicatorHeader::RowIndicatorHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
    setSectionResizeMode(QHeaderView::Fixed);
    setSectionsClickable(false);
    setHighlightSections(false);
}

void RowIndicatorHeader::setSelectionModel(QItemSelectionModel* selectionModel) {
    // The old model's connection is dropped first, so a replaced model no longer triggers repaints
    // here.
    if (QItemSelectionModel* old = this->selectionModel()) {
        disconnect(old, &QItemSelectionModel::currentChanged, this, &RowIndicatorHeader::currentMoved);
    }
    QHeaderView::setSelectionModel(selectionModel);
    if (selectionModel != nullptr) {
        connect(selectionModel, &QItemSelectionModel::currentChanged, this,
                &RowIndicatorHeader::currentMoved);
    }
}

void RowIndicatorHeader::currentMoved(const QModelIndex& current, const QModelIndex& previous) {
    // Moving between columns of the same row leaves the mark where it is, so no repaint is needed.
    if (current.row() != previous.row()) {
        viewport()->update();
    }
}

QSize RowIndicatorHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    size.setWidth(kWidth);
    return size;
}

void RowIndicatorHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    const QItemSelectionModel* selection = selectionModel();
    if (selection == nullptr || selection->currentIndex().row() != logicalIndex) {
        return;
    }
    const QPoint c = rect.center();
    painter->save();
    // The header's own drawing leaves a clip on the painter that shuts the
    // mark out; the mark is clipped to its section instead.
    painter->setClipRect(rect);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    // A right-pointing triangle, 4 wide and 8 high, centred in the section.
    painter->drawPolygon(QPolygon({c + QPoint(-2, -4), c + QPoint(2, 0), c + QPoint(-2, 4)}));
    painter->restore();
}
