#include "platform/firebird/Row.h"

#include "platform/firebird/FbError.h"

namespace platform::fb {

namespace {

const Columns& emptyColumns() {
    static const Columns none;
    return none;
}

} // namespace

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
        throw FbError::client(QStringLiteral("There is no column named %1").arg(alias.toString()));
    return index;
}

const Columns& Row::columns() const {
    return m_columns ? *m_columns : emptyColumns();
}

const Value& Row::value(QAnyStringView alias) const {
    return m_values.at(columns().require(alias));
}

const Columns& RowSet::columns() const {
    return m_columns ? *m_columns : emptyColumns();
}

} // namespace platform::fb
