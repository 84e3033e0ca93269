/*
 * Keeps each fetched row with a copy of its original values and a state. One row at a time is
 * edited, with a backup kept for cancel(). post() checks required fields and marks changed rows
 * Modified. applyUpdates() writes each pending row through the caller's executor, and the written
 * values then become the new originals.
 */
#include "ChangeBuffer.h"

#include <QStringList>

namespace platform::data {

ChangeBuffer::ChangeBuffer(std::vector<FieldDef> fields, QString name)
    : m_fields(std::move(fields)), m_name(std::move(name)) {}

int ChangeBuffer::fieldIndex(const QString& name) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        // The scan is linear and ignores case, so when two names differ only in case the first
        // field wins.
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int ChangeBuffer::requireField(const QString& name) const {
    const int index = fieldIndex(name);
    if (index < 0) {
        throw DatabaseError::fieldNotFound(m_name, name);
    }
    return index;
}

void ChangeBuffer::open(std::vector<std::vector<QVariant>> rows) {
    close();
    for (auto& values : rows) {
        // Each fetched row is padded with nulls or cut to the field count, then copied into
        // original before its values are moved.
        values.resize(m_fields.size());
        Row row;
        row.original = values;
        row.values = std::move(values);
        m_rows.push_back(std::move(row));
    }
    m_open = true;
}

void ChangeBuffer::close() {
    m_rows.clear();
    m_editRow = -1;
    m_open = false;
}

QVariant ChangeBuffer::value(int row, const QString& field) const {
    return m_rows.at(static_cast<std::size_t>(row)).values.at(static_cast<std::size_t>(requireField(field)));
}

void ChangeBuffer::append() {
    if (!m_open) {
        throw DatabaseError::closedDataset(m_name);
    }
    // If posting the previous edit throws PostError, no row is appended and that edit stays open.
    if (editing()) {
        post();
    }
    Row row;
    row.values.resize(m_fields.size());
    row.state = State::Inserted;
    m_rows.push_back(std::move(row));
    m_editRow = rowCount() - 1;
    m_editIsAppend = true;
}

void ChangeBuffer::edit(int row) {
    if (editing()) {
        post();
    }
    // The whole row, state included, is copied so that cancel() can restore it exactly.
    m_editBackup = m_rows.at(static_cast<std::size_t>(row));
    m_editRow = row;
    m_editIsAppend = false;
}

void ChangeBuffer::setValue(const QString& field, const QVariant& value) {
    if (!editing()) {
        throw DatabaseError::notEditing(m_name);
    }
    const int index = requireField(field);
    m_rows[static_cast<std::size_t>(m_editRow)].values[static_cast<std::size_t>(index)] =
        fitted(index, value);
}

QVariant ChangeBuffer::editValue(const QString& field) const {
    if (!editing()) {
        throw DatabaseError::notEditing(m_name);
    }
    return value(m_editRow, field);
}

void ChangeBuffer::post() {
    if (!editing()) {
        return;
    }
    Row& row = m_rows[static_cast<std::size_t>(m_editRow)];
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        // Throwing here leaves m_editRow set, so the row stays in edit for the caller to fix or
        // cancel.
        if (m_fields[i].required && row.values[i].isNull()) {
            throw PostError(QStringLiteral("Field '%1' must have a value").arg(m_fields[i].name));
        }
    }
    // Inserted and Modified rows keep their state. An Unchanged row becomes Modified only when
    // some value differs from original, so writing back the same values adds no change.
    if (!m_editIsAppend && row.state == State::Unchanged && row.values != row.original) {
        row.state = State::Modified;
    }
    m_editRow = -1;
}

void ChangeBuffer::cancel() {
    if (!editing()) {
        return;
    }
    if (m_editIsAppend) {
        // While m_editIsAppend holds, the edit row is the last one, pushed by append(), so erasing
        // it shifts no other row.
        m_rows.erase(m_rows.begin() + m_editRow);
    } else {
        m_rows[static_cast<std::size_t>(m_editRow)] = m_editBackup;
    }
    m_editRow = -1;
}

void ChangeBuffer::setRowValue(int row, const QString& field, const QVariant& value) {
    const int index = requireField(field);
    m_rows.at(static_cast<std::size_t>(row)).values.at(static_cast<std::size_t>(index)) =
        fitted(index, value);
}

QVariant ChangeBuffer::fitted(int index, const QVariant& value) const {
    // A text field holds at most its width, as a dataset's string field
    // does: a longer text is cut here rather than refused by the database.
    // Every character the WIN1252 columns can hold is one UTF-16 unit.
    const FieldDef& def = m_fields[static_cast<std::size_t>(index)];
    // Only non-null QString values of Text fields with a positive width are cut. With width 5,
    // "abcdefg" becomes "abcde" and "abc" passes unchanged.
    if (def.kind != FieldKind::Text || def.width <= 0 || value.isNull() ||
        value.typeId() != QMetaType::QString) {
        return value;
    }
    const QString text = value.toString();
    return text.size() > def.width ? QVariant(text.left(def.width)) : value;
}

bool ChangeBuffer::isPending(int row) const {
    // This also hides a row that was appended but not yet posted, even though its state is
    // Inserted.
    if (row == m_editRow) {
        return false; // an unposted row is not part of the change log
    }
    return m_rows.at(static_cast<std::size_t>(row)).state != State::Unchanged;
}

int ChangeBuffer::pendingCount() const {
    int count = 0;
    for (int i = 0; i < rowCount(); ++i) {
        count += isPending(i) ? 1 : 0;
    }
    return count;
}

QString ChangeBuffer::quoted(const QString& identifier) {
    QString inner = identifier;
    // Embedded double quotes are doubled, so a"b becomes "a""b".
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString ChangeBuffer::insertSql(int row, std::vector<StatementParam>* params) const {
    const Row& r = m_rows.at(static_cast<std::size_t>(row));
    QStringList columns;
    QStringList marks;
    params->clear();
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        // Null fields are left out so that column defaults apply.
        if (r.values[i].isNull()) {
            // Because null fields are skipped, the marks and params stay one to one in column
            // order.
            continue;
        }
        columns.append(quoted(m_fields[i].name));
        marks.append(QStringLiteral("?"));
        params->push_back({m_fields[i].kind, r.values[i]});
    }
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(quoted(m_table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

QString ChangeBuffer::updateSql(int row, std::vector<StatementParam>* params) const {
    const Row& r = m_rows.at(static_cast<std::size_t>(row));
    QStringList sets;
    QStringList where;
    params->clear();
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (r.values[i] != r.original[i]) {
            sets.append(quoted(m_fields[i].name) + QStringLiteral(" = ?"));
            params->push_back({m_fields[i].kind, r.values[i]});
        }
    }
    if (sets.isEmpty()) {
        // When no field changed, the statement is empty. applyUpdates() skips it but still marks
        // the row applied.
        return {};
    }
    // Key parameters follow the SET parameters, in the order of their marks. They use original
    // values, so a row whose key was edited is still found.
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (!m_fields[i].key) {
            continue;
        }
        where.append(quoted(m_fields[i].name) + QStringLiteral(" = ?"));
        params->push_back({m_fields[i].kind, r.original[i]});
    }
    return QStringLiteral("update %1 set %2 where %3")
        .arg(quoted(m_table), sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" and ")));
}

int ChangeBuffer::applyUpdates(const Executor& execute, int maxErrors) {
    if (editing()) {
        // This call sits outside the try below, so a PostError from the open edit leaves
        // applyUpdates() before any row is written.
        post();
    }
    int errors = 0;
    for (int i = 0; i < rowCount(); ++i) {
        if (!isPending(i)) {
            continue;
        }
        Row& row = m_rows[static_cast<std::size_t>(i)];
        const UpdateKind kind = row.state == State::Inserted ? UpdateKind::Insert : UpdateKind::Modify;
        try {
            // The hook stamps the row being written; a failure there refuses
            // the row like a failure of the statement itself.
            if (m_beforeUpdate) {
                // The hook runs before the statement is built, so values it sets with
                // setRowValue() are written.
                m_beforeUpdate(*this, i, kind);
            }
            std::vector<StatementParam> params;
            const QString sql = kind == UpdateKind::Insert ? insertSql(i, &params) : updateSql(i, &params);
            if (!sql.isEmpty()) {
                execute(sql, params);
            }
            // The written values become the new originals, so a later edit is compared against
            // them.
            row.original = row.values;
            row.state = State::Unchanged;
        } catch (const std::exception& e) {
            // The refused row keeps its state and stays pending for a later apply.
            ++errors;
            if (m_updateError) {
                m_updateError(QString::fromUtf8(e.what()), kind);
            }
            // A negative maxErrors never stops the loop. With maxErrors 1, it ends at the second
            // refusal and later rows are not tried.
            if (maxErrors >= 0 && errors > maxErrors) {
                break;
            }
        }
    }
    return errors;
}

} // namespace platform::data
