#pragma once

#include "platform/datasets/MemoryTable.h"
#include "platform/report/BandReport.h"

// The report's rows: the error log as its order and filter show it, its
// twelve fields under their own names. A closed log has no rows.
class DBDados final : public platform::report::DataSource {
public:
    explicit DBDados(const platform::data::MemoryTable& CdsLog) : m_log(CdsLog) {}

    int rowCount() const override { return m_log.isOpen() ? m_log.rowCount() : 0; }
    QString value(int row, const QString& field) const override { return m_log.value(row, field); }

private:
    const platform::data::MemoryTable& m_log;
};
