#pragma once

#include "platform/firebird/Row.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>

namespace platform::data {

// The rows one query fetched, as a screen holds them: a current row, edit
// and insert states, posted changes kept in memory until they are applied
// elsewhere, and a refresh that fetches the rows again from the provider.
class FetchedDataSet {
public:
    using Provider = std::function<fb::RowSet()>;
    enum class State { Browse, Edit, Insert };

    explicit FetchedDataSet(Provider provider);

    // Fetches the rows; the first becomes the current one.
    void open();
    // Fetches them again, keeping the current position where it still exists.
    void refresh();

    bool isEmpty() const { return recordCount() == 0; }
    int recordCount() const;
    int recNo() const { return m_current; } // -1 when empty
    void setRecNo(int row);
    State state() const { return m_state; }

    // A field of the current row as text (null gives empty text). A field
    // the rows do not carry raises DatabaseError.
    QString fieldAsText(const QString& field) const;

    void edit();
    void insert(); // a new, empty row becomes the current one
    void setFieldText(const QString& field, const QString& text);
    void post();
    void cancel();
    // Rows changed or inserted since the last fetch.
    int changeCount() const { return static_cast<int>(m_changes.size()); }

private:
    void requireField(const QString& field) const;
    int fetchedCount() const { return static_cast<int>(m_rows.size()); }

    Provider m_provider;
    fb::RowSet m_rows;
    bool m_open = false;
    int m_inserted = 0; // rows added after the fetched ones
    int m_current = -1;
    State m_state = State::Browse;
    QHash<QString, QString> m_editing;                // upper-cased field -> text
    std::map<int, QHash<QString, QString>> m_changes; // row -> posted fields
};

} // namespace platform::data
