#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace platform::data {

// An in-memory table of fixed-width text fields with named sort orders, a
// row filter, and the classic client-dataset XML data packet as its file
// format (METADATA/FIELDS/FIELD, then ROWDATA/ROW attributes, UTF-8).
class MemoryTable {
public:
    struct Field {
        QString name;
        int width = 0;
    };
    using Row = std::vector<QString>;
    using Filter = std::function<bool(const MemoryTable& table, const Row& row)>;

    // The name goes before the text of the errors about the dataset itself
    // ("CdsLog: Field 'X' not found").
    explicit MemoryTable(QString name = {}) : m_name(std::move(name)) {}

    // Defining fields closes the table and drops rows and orders.
    void defineFields(std::vector<Field> fields);
    const std::vector<Field>& fields() const { return m_fields; }
    int fieldIndex(const QString& name) const; // -1 when unknown

    // Creates it empty and open.
    void createDataSet();
    void close();
    bool isOpen() const { return m_open; }
    void emptyDataSet();

    // Orders: fields separated by ";", compared as texts.
    void addIndex(const QString& name, const QString& fields);
    void setIndexName(const QString& name);
    const QString& indexName() const { return m_indexName; }

    void setFilter(Filter filter) { m_filter = std::move(filter); }
    void setFiltered(bool filtered);
    bool filtered() const { return m_filtered; }

    // Appends a row; a value longer than its field is cut to the width.
    void append(const std::map<QString, QString>& values);

    // The rows as the current order and filter show them.
    int rowCount() const { return static_cast<int>(m_view.size()); }
    QString value(int row, const QString& field) const;
    void setValue(int row, const QString& field, const QString& value);
    // All rows, in the order of insertion.
    int recordCount() const { return static_cast<int>(m_rows.size()); }

    // Raise std::runtime_error with the reason when the file or device fails,
    // and a DatabaseError when the content is not a data packet.
    void saveToFile(const QString& path) const;
    void loadFromFile(const QString& path);
    void save(QIODevice& device) const;
    void load(QIODevice& device);

private:
    void rebuildView();
    int requireField(const QString& name) const;

    QString m_name;
    std::vector<Field> m_fields;
    std::vector<Row> m_rows;
    std::vector<int> m_view; // indices into m_rows
    std::map<QString, std::vector<int>> m_indexes;
    QString m_indexName;
    Filter m_filter;
    bool m_filtered = false;
    bool m_open = false;
};

} // namespace platform::data
