/*
 * Resolves column aliases to indexes without regard to case, and lets rows and row sets fall back
 * to one shared empty column list when they hold none. Naming a row set copies its columns and
 * rebinds every row to the copy.
 */
#include "platform/firebird/Row.h"

#include "platform/datasets/DatabaseError.h"

namespace platform::fb {

namespace {

const Columns& emptyColumns() {
    static const Columns none;
    return none;
}

} // namespace

// A linear scan, so when two columns share an alias the first one wins.
qsizetype Columns::indexOf(QAnyStringView alias) const {
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (QAnyStringView::compare(m_columns.at(i).alias, alias, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

qsizetype Columns::require(QAnyStringView alias) const {
    const qsizetype index = indexOf(alias);
    if (index < 0)
        throw data::DatabaseError::fieldNotFound(m_dataset, alias.toString());
    return index;
}

const Columns& Row::columns() const {
    return m_columns ? *m_columns : emptyColumns();
}

const Value& Row::value(QAnyStringView alias) const {
    return m_values.at(columns().require(alias));
}

// The shared column list is const, so the name goes on a fresh copy; rows left on the old list
// would word their errors without it.
void RowSet::setName(const QString& name) {
    auto named = std::make_shared<Columns>(columns());
    named->setDataset(name);
    m_columns = named;
    for (Row& row : m_rows) {
        row = Row(m_columns, row.values());
    }
}

const Columns& RowSet::columns() const {
    return m_columns ? *m_columns : emptyColumns();
}

} // namespace platform::fb
