#pragma once

#include <QHeaderView>

// The row indicator of a data grid: a narrow column at the left of the rows
// that marks the current row with a small black triangle.
class RowIndicatorHeader final : public QHeaderView {
    Q_OBJECT
public:
    static constexpr int kWidth = 12;

    explicit RowIndicatorHeader(QWidget* parent = nullptr);

    void setSelectionModel(QItemSelectionModel* selectionModel) override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sizeHint() const override;

private:
    void currentMoved(const QModelIndex& current, const QModelIndex& previous);
};
