/*
 * Holds one query's fetched rows together with the edits made on them. open() and refresh() call
 * the provider. edit() or insert() starts a buffer that setFieldText() fills, and post() moves
 * that buffer into the per-row change map. fieldAsText() reads the unposted buffer first, then the
 * posted changes, then the fetched row. Inserted rows are only a count past the fetched ones, so
 * they have no fetched values.
 */
#include "FetchedDataSet.h"

#include "DatabaseError.h"

#include <utility>

namespace platform::data {

FetchedDataSet::FetchedDataSet(Provider provider) : m_provider(std::move(provider)) {}

void FetchedDataSet::open() {
    m_rows = m_provider();
    m_open = true;
    m_inserted = 0;
    m_changes.clear();
    m_editing.clear();
    m_state = State::Browse;
    // Reopening discards every posted change and inserted row, including those that refresh() had
    // before.
    m_current = isEmpty() ? -1 : 0;
}

void FetchedDataSet::refresh() {
    const int position = m_current;
    open();
    // When the new rows no longer reach the old position, the row set by open() stays current: the
    // first row, or -1 when there are none.
    if (position >= 0 && position < recordCount()) {
        m_current = position;
    }
}

int FetchedDataSet::recordCount() const {
    return fetchedCount() + m_inserted;
}

void FetchedDataSet::setRecNo(int row) {
    if (row >= 0 && row < recordCount()) {
        m_current = row;
    }
}

void FetchedDataSet::requireField(const QString& field) const {
    if (!m_open) {
        throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    }
    m_rows.columns().require(field);
}

QString FetchedDataSet::fieldAsText(const QString& field) const {
    requireField(field);
    const QString key = field.toUpper();
    if (m_state != State::Browse && m_editing.contains(key)) {
        return m_editing.value(key);
    }
    const auto changed = m_changes.find(m_current);
    if (changed != m_changes.end() && changed->second.contains(key)) {
        return changed->second.value(key);
    }
    // Rows past the fetched ones are inserted rows, so any field not typed or posted reads as
    // empty text.
    if (m_current < 0 || m_current >= fetchedCount()) {
        return {};
    }
    const fb::Value& value = m_rows.at(m_current)[field];
    return value.isNull() ? QString() : value.toString();
}

void FetchedDataSet::edit() {
    if (m_current >= 0 && m_state == State::Browse) {
        m_state = State::Edit;
        m_editing.clear();
    }
}

void FetchedDataSet::insert() {
    if (m_state == State::Browse && m_open) {
        m_state = State::Insert;
        m_editing.clear();
        ++m_inserted;
        // The new row is the last one. Example: with 5 fetched rows and none inserted, it becomes
        // row 5.
        m_current = recordCount() - 1;
    }
}

void FetchedDataSet::setFieldText(const QString& field, const QString& text) {
    requireField(field);
    if (m_state == State::Browse) {
        throw DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    }
    m_editing.insert(field.toUpper(), text);
}

void FetchedDataSet::post() {
    if (m_state == State::Browse) {
        return;
    }
    auto& posted = m_changes[m_current];
    for (auto it = m_editing.cbegin(); it != m_editing.cend(); ++it) {
        posted.insert(it.key(), it.value());
    }
    m_editing.clear();
    m_state = State::Browse;
}

void FetchedDataSet::cancel() {
    if (m_state == State::Insert) {
        // Dropping the row moves the current position to the new last row, or -1 when none remain.
        --m_inserted;
        m_current = recordCount() - 1;
    }
    m_editing.clear();
    m_state = State::Browse;
}

} // namespace platform::data
