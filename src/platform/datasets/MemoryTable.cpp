/*
 * Keeps every row in m_rows in insertion order and shows them through m_view, a list of row
 * indices chosen by the filter and sorted by the active order. Positions given to value() and
 * setValue() are positions in that view. Changes that move or drop rows run between beginReset()
 * and endReset(), and value edits go through changedRow(). While controls are disabled these
 * notices are held back, and enableControls() delivers them as one reset or one row range.
 */
#include "MemoryTable.h"

#include "platform/LocalPath.h"
#include "platform/datasets/DatabaseError.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace platform::data {

namespace {

std::runtime_error failure(const QString& text) {
    return std::runtime_error(text.toStdString());
}

// XML cannot carry most control characters, not even as references, and
// the writer fails the whole file on one. A value holding such a character
// (a file name from a legacy row, say) is saved with U+FFFD in its place:
// that character is lost, not the log.
QString xmlText(const QString& value) {
    QString out = value;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        const char16_t u = c.unicode();
        bool valid = false;
        // A high surrogate passes only when a low one follows, and the pair is then skipped as a
        // unit, so a lone low surrogate is always replaced.
        if (c.isHighSurrogate()) {
            valid = i + 1 < out.size() && out.at(i + 1).isLowSurrogate();
            i += valid ? 1 : 0;
        } else if (!c.isLowSurrogate()) {
            // Below 0x20 only tab, line feed and carriage return pass; at or above it, U+FFFE and
            // U+FFFF are refused.
            valid = u >= 0x20 ? u != 0xFFFE && u != 0xFFFF : u == u'\t' || u == u'\n' || u == u'\r';
        }
        if (!valid) {
            out[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    return out;
}

// Whether row a sorts before row b on the order's columns.
bool rowLess(const MemoryTable::Row& a, const MemoryTable::Row& b, const std::vector<int>& columns) {
    // The first column that differs decides, compared case-sensitively. Rows equal on every column
    // are not less, so a stable sort keeps their insertion order.
    for (int c : columns) {
        const int cmp = QString::compare(a[static_cast<std::size_t>(c)], b[static_cast<std::size_t>(c)]);
        if (cmp != 0) {
            return cmp < 0;
        }
    }
    return false;
}

} // namespace

void MemoryTable::addObserver(Observer* observer) {
    if (std::find(m_watch.observers.begin(), m_watch.observers.end(), observer) == m_watch.observers.end()) {
        m_watch.observers.push_back(observer);
    }
}

void MemoryTable::removeObserver(Observer* observer) {
    m_watch.observers.erase(std::remove(m_watch.observers.begin(), m_watch.observers.end(), observer),
                            m_watch.observers.end());
}

void MemoryTable::disableControls() {
    ++m_watch.disabled;
}

void MemoryTable::enableControls() {
    // Only the enable matching the outermost disable flushes, and an enable with no disable is
    // ignored. A pending reset outranks the row range, because a reset already tells views to
    // reread every row.
    if (m_watch.disabled == 0 || --m_watch.disabled > 0) {
        return;
    }
    const bool reset = std::exchange(m_watch.resetPending, false);
    const int first = std::exchange(m_watch.firstChanged, -1);
    const int last = std::exchange(m_watch.lastChanged, -1);
    // A copy: an observer may leave while it is being told.
    const std::vector<Observer*> observers = m_watch.observers;
    for (Observer* o : observers) {
        if (reset) {
            o->tableReset();
        } else if (first >= 0) {
            o->rowsChanged(first, last);
        }
    }
}

void MemoryTable::beginReset() {
    // The depth rises on every call, so each beginReset needs its endReset, and only the outermost
    // one notifies. Observers hear tableAboutToReset even while disabled, so they stop reading
    // rows about to go. The matching tableReset waits for enableControls().
    if (m_watch.resetDepth++ > 0 || m_watch.resetPending) {
        return;
    }
    if (m_watch.disabled > 0) {
        m_watch.resetPending = true;
    }
    const std::vector<Observer*> observers = m_watch.observers;
    for (Observer* o : observers) {
        o->tableAboutToReset();
    }
}

void MemoryTable::endReset() {
    // While disabled, the reset stays pending and enableControls() sends the tableReset.
    if (--m_watch.resetDepth > 0 || m_watch.disabled > 0) {
        return;
    }
    const std::vector<Observer*> observers = m_watch.observers;
    for (Observer* o : observers) {
        o->tableReset();
    }
}

void MemoryTable::changedRow(int row) {
    if (m_watch.disabled > 0) {
        // Example: changes to rows 7, 3 and 5 while disabled leave first 3 and last 7, and
        // enabling sends rowsChanged(3, 7). With a reset pending, no range is kept.
        if (!m_watch.resetPending) {
            m_watch.firstChanged = m_watch.firstChanged < 0 ? row : std::min(m_watch.firstChanged, row);
            m_watch.lastChanged = std::max(m_watch.lastChanged, row);
        }
        return;
    }
    const std::vector<Observer*> observers = m_watch.observers;
    for (Observer* o : observers) {
        o->rowsChanged(row, row);
    }
}

void MemoryTable::defineFields(std::vector<Field> fields) {
    // The reset that close() opens nests inside this one, so observers hear a single reset. The
    // table is left closed until createDataSet() or load() opens it.
    beginReset();
    close();
    m_fields = std::move(fields);
    m_indexes.clear();
    m_indexName.clear();
    endReset();
}

int MemoryTable::fieldIndex(const QString& name) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int MemoryTable::requireField(const QString& name) const {
    const int index = fieldIndex(name);
    if (index < 0) {
        throw DatabaseError::fieldNotFound(m_name, name);
    }
    return index;
}

void MemoryTable::createDataSet() {
    beginReset();
    m_rows.clear();
    m_open = true;
    rebuildView();
    endReset();
}

void MemoryTable::close() {
    beginReset();
    m_rows.clear();
    m_view.clear();
    m_open = false;
    endReset();
}

void MemoryTable::emptyDataSet() {
    beginReset();
    m_rows.clear();
    rebuildView();
    endReset();
}

void MemoryTable::addIndex(const QString& name, const QString& fields) {
    std::vector<int> columns;
    // An unknown field throws before anything is stored. Names are stored upper-cased, so
    // setIndexName() matches them regardless of case. A string with no field names gives an order
    // that keeps insertion order.
    for (const QString& f : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        columns.push_back(requireField(f.trimmed()));
    }
    m_indexes[name.toUpper()] = columns;
}

void MemoryTable::setIndexName(const QString& name) {
    // An unknown name throws before any reset starts. An empty name drops the order.
    if (!name.isEmpty() && m_indexes.find(name.toUpper()) == m_indexes.end()) {
        throw DatabaseError(m_name, QStringLiteral("Index '%1' not found").arg(name));
    }
    beginReset();
    m_indexName = name;
    rebuildView();
    endReset();
}

void MemoryTable::setFiltered(bool filtered) {
    beginReset();
    m_filtered = filtered;
    rebuildView();
    endReset();
}

void MemoryTable::append(const std::map<QString, QString>& values) {
    if (!m_open) {
        throw DatabaseError::closedDataset(m_name);
    }
    // Fields not named in values stay empty text. A named field the table lacks throws before the
    // row is stored. Example: with width 3, "ABCDE" is stored as "ABC".
    Row row(m_fields.size());
    for (const auto& [name, value] : values) {
        const int index = requireField(name);
        row[static_cast<std::size_t>(index)] = value.left(m_fields[static_cast<std::size_t>(index)].width);
    }
    const int added = static_cast<int>(m_rows.size());
    // A row the filter hides changes nothing that a view shows.
    if (m_filtered && m_filter && !m_filter(*this, row)) {
        m_rows.push_back(std::move(row));
        return;
    }
    // Its place in the order: after every row it does not sort before, as
    // a stable sort of all rows would put it, the newest last among equals.
    auto position = m_view.size();
    // With no active order, the row goes at the end. Example: view keys A, B, B, C and a new B:
    // the first row it sorts before is C at position 3, so the new row lands after both Bs.
    if (const std::vector<int>* columns = activeIndex()) {
        const auto it = std::find_if(m_view.begin(), m_view.end(), [&](int other) {
            return rowLess(row, m_rows[static_cast<std::size_t>(other)], *columns);
        });
        position = static_cast<std::size_t>(it - m_view.begin());
    }
    // While disabled, the insert becomes a held reset, which enableControls() later sends as a
    // single tableReset.
    if (m_watch.disabled > 0) {
        beginReset();
    } else {
        const std::vector<Observer*> observers = m_watch.observers;
        for (Observer* o : observers) {
            o->rowAboutToBeInserted(static_cast<int>(position));
        }
    }
    m_rows.push_back(std::move(row));
    m_view.insert(m_view.begin() + static_cast<std::ptrdiff_t>(position), added);
    if (m_watch.disabled > 0) {
        endReset();
    } else {
        const std::vector<Observer*> observers = m_watch.observers;
        for (Observer* o : observers) {
            o->rowInserted();
        }
    }
}

QString MemoryTable::value(int row, const QString& field) const {
    // A position out of range makes at() throw std::out_of_range, and an unknown field throws
    // DatabaseError.
    return m_rows.at(static_cast<std::size_t>(m_view.at(static_cast<std::size_t>(row))))
        .at(static_cast<std::size_t>(requireField(field)));
}

void MemoryTable::setValue(int row, const QString& field, const QString& value) {
    const int column = requireField(field);
    m_rows.at(static_cast<std::size_t>(
        m_view.at(static_cast<std::size_t>(row))))[static_cast<std::size_t>(column)] =
        value.left(m_fields[static_cast<std::size_t>(column)].width);
    // The row keeps its place until the order is chosen again, as a grid
    // being edited would expect.
    changedRow(row);
}

void MemoryTable::rebuildView() {
    m_view.clear();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (!m_filtered || !m_filter || m_filter(*this, m_rows[i])) {
            m_view.push_back(static_cast<int>(i));
        }
    }
    if (const std::vector<int>* columns = activeIndex()) {
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
            return rowLess(m_rows[static_cast<std::size_t>(a)], m_rows[static_cast<std::size_t>(b)],
                           *columns);
        });
    }
}

const std::vector<int>* MemoryTable::activeIndex() const {
    const auto it = m_indexName.isEmpty() ? m_indexes.end() : m_indexes.find(m_indexName.toUpper());
    return it != m_indexes.end() ? &it->second : nullptr;
}

void MemoryTable::save(QIODevice& device) const {
    QXmlStreamWriter xml(&device);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("DATAPACKET"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("METADATA"));
    xml.writeStartElement(QStringLiteral("FIELDS"));
    for (const Field& f : m_fields) {
        xml.writeEmptyElement(QStringLiteral("FIELD"));
        xml.writeAttribute(QStringLiteral("attrname"), f.name);
        xml.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("string"));
        xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.width));
    }
    xml.writeEndElement(); // FIELDS
    xml.writeEmptyElement(QStringLiteral("PARAMS"));
    xml.writeEndElement(); // METADATA
    xml.writeStartElement(QStringLiteral("ROWDATA"));
    // Rows are written from m_rows in insertion order, including rows the filter hides. Empty
    // values get no attribute, and load() reads a missing attribute back as empty text.
    for (const Row& row : m_rows) {
        xml.writeEmptyElement(QStringLiteral("ROW"));
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            if (!row[i].isEmpty()) {
                xml.writeAttribute(m_fields[i].name, xmlText(row[i]));
            }
        }
    }
    xml.writeEndElement(); // ROWDATA
    xml.writeEndElement(); // DATAPACKET
    xml.writeEndDocument();
    // Write errors show only through the writer's error flag, so it is checked once at the end.
    if (xml.hasError()) {
        throw failure(device.errorString());
    }
}

void MemoryTable::saveToFile(const QString& path) const {
    // QSaveFile replaces the target only on commit(), so when save() throws, the old file stays as
    // it was.
    QSaveFile file(localPath(path));
    if (!file.open(QIODevice::WriteOnly)) {
        throw failure(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    }
    save(file);
    if (!file.commit()) {
        throw failure(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    }
}

void MemoryTable::load(QIODevice& device) {
    QXmlStreamReader xml(&device);
    std::vector<Field> fields;
    std::vector<Row> rows;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const auto attributes = xml.attributes();
        // Every row holds one value per field, cut to its width: the fields
        // must all come before the first row, each with a name and a width,
        // or a damaged file would load as rows shorter than the table.
        if (xml.name() == QLatin1String("FIELD")) {
            bool hasWidth = false;
            const QString name = attributes.value(QLatin1String("attrname")).toString();
            const int width = attributes.value(QLatin1String("WIDTH")).toInt(&hasWidth);
            // Example: a FIELD after a ROW, with no attrname, or with WIDTH "0" or "abc" stops
            // parsing with an error that counts fields from 1.
            if (!rows.empty() || name.isEmpty() || !hasWidth || width <= 0) {
                xml.raiseError(QStringLiteral("field %1 is out of place or has no name or width")
                                   .arg(fields.size() + 1));
                break;
            }
            fields.push_back({name, width});
        } else if (xml.name() == QLatin1String("ROW")) {
            if (fields.empty()) {
                xml.raiseError(QStringLiteral("a row comes before the fields"));
                break;
            }
            Row row(fields.size());
            for (std::size_t i = 0; i < fields.size(); ++i) {
                // Values are not cut to width here, and attributes that name no field are ignored.
                row[i] = attributes.value(fields[i].name).toString();
            }
            rows.push_back(std::move(row));
        }
    }
    // Nothing in the table has changed up to this point, so a damaged or field-less packet raises
    // DatabaseError and leaves the previous table and its view intact.
    if (xml.hasError() || fields.empty()) {
        throw DatabaseError(QStringLiteral("Invalid data packet: %1").arg(xml.errorString()));
    }
    const auto indexes = m_indexes;
    const QString indexName = m_indexName;
    beginReset();
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    m_open = true;
    // Orders defined before the load keep working when their fields exist.
    m_indexes.clear();
    for (const auto& [name, columns] : indexes) {
        // An order survives when each of its column numbers falls inside the new field list.
        // Columns are matched by position, not by name.
        if (std::all_of(columns.begin(), columns.end(),
                        [&](int c) { return c < static_cast<int>(m_fields.size()); })) {
            m_indexes[name] = columns;
        }
    }
    // If the active order did not survive, the view falls back to insertion order.
    m_indexName = m_indexes.count(indexName.toUpper()) ? indexName : QString();
    rebuildView();
    endReset();
}

void MemoryTable::loadFromFile(const QString& path) {
    QFile file(localPath(path));
    if (!file.open(QIODevice::ReadOnly)) {
        throw failure(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    }
    load(file);
}

} // namespace platform::data
