#include "LogTableModel.h"

#include "workstation/ColunasLog.h"

namespace {

int columns() {
    return static_cast<int>(kColunasLog.size());
}

} // namespace

LogTableModel::LogTableModel(platform::data::MemoryTable& CdsLog, QObject* parent)
    : QAbstractTableModel(parent), m_log(CdsLog) {
    m_log.addObserver(this);
}

LogTableModel::~LogTableModel() {
    m_log.removeObserver(this);
}

QString LogTableModel::field(int column) {
    return column >= 0 && column < columns() ? kColunasLog[static_cast<std::size_t>(column)].campo
                                             : QString();
}

int LogTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_log.isOpen() ? 0 : m_log.rowCount();
}

int LogTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns();
}

QVariant LogTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    // A log loaded from a file of another shape may lack a field: the cell
    // is then empty rather than an error on every repaint.
    const QString name = field(index.column());
    if (m_log.fieldIndex(name) < 0) {
        return QString();
    }
    return m_log.value(index.row(), name);
}

QVariant LogTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        // The row indicator has no text; it marks the current row.
        return QString();
    }
    return section >= 0 && section < columns() ? kColunasLog[static_cast<std::size_t>(section)].titulo
                                               : QVariant();
}

Qt::ItemFlags LogTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Read-only: rows change only through the corrections' own clicks.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void LogTableModel::tableAboutToReset() {
    beginResetModel();
}

void LogTableModel::tableReset() {
    endResetModel();
}

void LogTableModel::rowsChanged(int first, int last) {
    Q_EMIT dataChanged(index(first, 0), index(last, columns() - 1), {Qt::DisplayRole});
}

void LogTableModel::rowAboutToBeInserted(int row) {
    beginInsertRows(QModelIndex(), row, row);
}

void LogTableModel::rowInserted() {
    endInsertRows();
}
