#pragma once

#include "platform/firebird/Value.h"

#include <QAnyStringView>
#include <QList>
#include <QString>

#include <memory>

namespace platform::fb {

enum class ColumnType {
    Text,      // CHAR
    Varying,   // VARCHAR
    SmallInt,  // SMALLINT, or a NUMERIC/DECIMAL kept in one (scale < 0)
    Integer,   // INTEGER, idem
    BigInt,    // BIGINT, idem
    Float,     // FLOAT
    Double,    // DOUBLE PRECISION
    Date,      // DATE
    Time,      // TIME
    Timestamp, // TIMESTAMP
    Blob,      // BLOB of any sub-type
    Boolean,   // BOOLEAN
    Null,      // an untyped NULL in a select list
    Other      // arrays and the like, which this layer does not read
};

// What Firebird reports of an output column.
struct Column {
    QString name;     // the column's own name, empty for an expression
    QString alias;    // the name rows are read by: the alias, else the name
    QString relation; // the table or view it comes from, empty for an expression
    ColumnType type = ColumnType::Other;
    int sqlType = 0; // SQL_* code without the nullable bit
    int subType = 0; // blob sub-type (1 = text)
    int length = 0;  // bytes in the row buffer (CHAR/VARCHAR: the declared bytes)
    int scale = 0;   // ≤ 0 for scaled integers
    int charset = 0; // NONE 0, OCTETS 1, UTF8 4, WIN1252 53
    bool nullable = true;
};

class Columns {
public:
    Columns() = default;
    explicit Columns(QList<Column> columns) : m_columns(std::move(columns)) {}

    qsizetype size() const { return m_columns.size(); }
    const Column& at(qsizetype index) const { return m_columns.at(index); }
    // Index of the first column whose alias matches without regard to case,
    // -1 when none does.
    qsizetype indexOf(QAnyStringView alias) const;
    // As indexOf, but a missing name is a DatabaseError worded as the
    // dataset layer words it, with the dataset's name when it has one.
    qsizetype require(QAnyStringView alias) const;
    const QString& dataset() const { return m_dataset; }
    void setDataset(const QString& name) { m_dataset = name; }
    auto begin() const { return m_columns.begin(); }
    auto end() const { return m_columns.end(); }

private:
    QList<Column> m_columns;
    QString m_dataset;
};

// One fetched row. Rows of one statement share their column list.
class Row {
public:
    Row() = default;
    Row(std::shared_ptr<const Columns> columns, QList<Value> values)
        : m_columns(std::move(columns)), m_values(std::move(values)) {}

    qsizetype size() const { return m_values.size(); }
    const Columns& columns() const;
    const Value& at(qsizetype index) const { return m_values.at(index); }
    const Value& operator[](int index) const { return m_values.at(index); }
    // By alias without regard to case; a missing column is a DatabaseError.
    const Value& value(QAnyStringView alias) const;
    const Value& operator[](QAnyStringView alias) const { return value(alias); }
    const QList<Value>& values() const { return m_values; }

private:
    std::shared_ptr<const Columns> m_columns;
    QList<Value> m_values;
};

// Rows fetched whole into memory.
class RowSet {
public:
    RowSet() = default;
    RowSet(std::shared_ptr<const Columns> columns, QList<Row> rows)
        : m_columns(std::move(columns)), m_rows(std::move(rows)) {}

    const Columns& columns() const;
    // Names the set as a dataset component, for the text of its errors
    // ("cdsAux: Field 'COD_EMP' not found").
    void setName(const QString& name);
    qsizetype size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const Row& at(qsizetype index) const { return m_rows.at(index); }
    const Row& operator[](int index) const { return m_rows.at(index); }
    const Row& first() const { return m_rows.constFirst(); }
    auto begin() const { return m_rows.begin(); }
    auto end() const { return m_rows.end(); }

private:
    std::shared_ptr<const Columns> m_columns;
    QList<Row> m_rows;
};

} // namespace platform::fb
