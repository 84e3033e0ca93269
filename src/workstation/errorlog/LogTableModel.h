#pragma once

#include "platform/datasets/MemoryTable.h"

#include <QAbstractTableModel>

// The error log as the corrections grid shows it: the columns of the grid
// (status, screen, record, folder, message, the hidden date) over the rows
// of the in-memory log itself, in its current order and filter. It keeps no
// copy: every value is read from the log when asked for, and the log tells
// it of every change.
class LogTableModel final : public QAbstractTableModel, private platform::data::MemoryTable::Observer {
    Q_OBJECT
public:
    explicit LogTableModel(platform::data::MemoryTable& CdsLog, QObject* parent = nullptr);
    ~LogTableModel() override;

    // The log's field a column shows.
    static QString field(int column);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void tableAboutToReset() override;
    void tableReset() override;
    void rowsChanged(int first, int last) override;
    void rowAboutToBeInserted(int row) override;
    void rowInserted() override;

    platform::data::MemoryTable& m_log;
};
