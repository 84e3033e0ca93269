#pragma once

#include "platform/datasets/DatabaseError.h"

#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>
#include <vector>

namespace platform::data {

enum class FieldKind { Integer, Text, Memo, Blob, Timestamp, Date };

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Text;
    int width = 0;         // characters, for Text
    bool required = false; // refused at post when null
    bool key = false;      // locates the row of an update
};

// Content of a blob field that stays in its file until the row is written,
// so a large attachment is never held in memory.
struct BlobFile {
    QString path;
};

enum class UpdateKind { Insert, Modify };

// Raised by post() for a row that cannot be posted; the row stays in edit.
class PostError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// One parameter of a generated statement.
struct StatementParam {
    FieldKind kind;
    QVariant value; // null QVariant = SQL null; Blob: QByteArray or BlobFile
};

// A client-side set of rows that records inserts and edits and writes them
// back to one table with generated, parameterised statements: INSERT of the
// row's non-null fields, and UPDATE of the changed fields located by the key
// fields' original values. A refused row stays pending for a later apply.
class ChangeBuffer {
public:
    // Runs one statement; throws (any std::exception) when the database refuses it.
    using Executor = std::function<void(const QString& sql, const std::vector<StatementParam>& params)>;
    // The row's current values may be changed before it is written.
    using BeforeUpdate = std::function<void(ChangeBuffer& buffer, int row, UpdateKind kind)>;
    using UpdateError = std::function<void(const QString& message, UpdateKind kind)>;

    // The name goes before the text of the errors about the dataset itself.
    explicit ChangeBuffer(std::vector<FieldDef> fields, QString name = {});

    const std::vector<FieldDef>& fields() const { return m_fields; }
    int fieldIndex(const QString& name) const; // -1 when unknown

    void setTableName(QString table) { m_table = std::move(table); }
    const QString& tableName() const { return m_table; }
    void setBeforeUpdate(BeforeUpdate hook) { m_beforeUpdate = std::move(hook); }
    void setUpdateError(UpdateError hook) { m_updateError = std::move(hook); }

    // Opening replaces the rows with the fetched ones (no pending changes);
    // closing discards everything, pending changes included.
    void open(std::vector<std::vector<QVariant>> rows = {});
    void close();
    bool isOpen() const { return m_open; }

    int rowCount() const { return static_cast<int>(m_rows.size()); }
    QVariant value(int row, const QString& field) const;

    // Editing one row at a time, as a dataset does. A text longer than its
    // field's width is cut to the width.
    void append();
    void edit(int row);
    void setValue(const QString& field, const QVariant& value);
    QVariant editValue(const QString& field) const;
    void post();
    void cancel();
    bool editing() const { return m_editRow >= 0; }

    // Sets a value of a posted row directly, for the before-update hook.
    void setRowValue(int row, const QString& field, const QVariant& value);

    int pendingCount() const;
    bool isPending(int row) const;

    // Tries every pending row (up to maxErrors refusals; -1 means no limit)
    // and answers the number of rows refused.
    int applyUpdates(const Executor& execute, int maxErrors = -1);

    // The statements a pending row would produce; exposed for tests.
    QString insertSql(int row, std::vector<StatementParam>* params) const;
    QString updateSql(int row, std::vector<StatementParam>* params) const;

private:
    enum class State { Unchanged, Inserted, Modified };
    struct Row {
        std::vector<QVariant> values;
        std::vector<QVariant> original; // as fetched or last applied
        State state = State::Unchanged;
    };

    int requireField(const QString& name) const;
    QVariant fitted(int index, const QVariant& value) const;
    static QString quoted(const QString& identifier);

    std::vector<FieldDef> m_fields;
    QString m_name;
    std::vector<Row> m_rows;
    QString m_table;
    BeforeUpdate m_beforeUpdate;
    UpdateError m_updateError;
    bool m_open = false;
    int m_editRow = -1;
    bool m_editIsAppend = false;
    Row m_editBackup;
};

} // namespace platform::data

Q_DECLARE_METATYPE(platform::data::BlobFile)
