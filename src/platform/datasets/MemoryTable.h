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

    // A view of the table (a grid's model) is told of every change so that
    // it never reads a row that has gone. Rows are positions in the current
    // order and filter.
    class Observer {
    public:
        virtual ~Observer() = default;
        // Rows, their order, the filter or the fields are about to change,
        // and have changed: every position may now name another row.
        virtual void tableAboutToReset() = 0;
        virtual void tableReset() = 0;
        // Values of the rows first..last changed; they kept their places.
        virtual void rowsChanged(int first, int last) = 0;
        // An appended row is about to take this place, the rows from there
        // on moving down one; and has taken it.
        virtual void rowAboutToBeInserted(int row) = 0;
        virtual void rowInserted() = 0;
    };

    void addObserver(Observer* observer);
    void removeObserver(Observer* observer);
    // While disabled (calls nest), observers hear nothing; enabling tells
    // them once what changed meanwhile, so a long edit costs a view one
    // refresh instead of one per row.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_watch.disabled > 0; }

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
    const std::vector<int>* activeIndex() const;
    void beginReset();
    void endReset();
    void changedRow(int row);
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

    // Observers watch one table: a copy of the table starts without them.
    struct Watch {
        Watch() = default;
        Watch(const Watch&) {}
        Watch& operator=(const Watch&) { return *this; }
        std::vector<Observer*> observers;
        int disabled = 0;
        int resetDepth = 0;        // nested structural changes
        bool resetPending = false; // observers heard tableAboutToReset while disabled
        int firstChanged = -1;     // rows changed while disabled
        int lastChanged = -1;
    };
    Watch m_watch;
};

} // namespace platform::data
