#pragma once

#include "platform/firebird/Row.h"
#include "platform/firebird/Value.h"

#include <QString>

#include <memory>

namespace platform::fb {

class Transaction;

namespace detail {
struct StatementState;
struct CursorState;
} // namespace detail

// What a cursor gives for a blob column: its whole content (Text for a text
// blob, Bytes for the others) or its id, for a caller that streams large
// contents with readBlob(). Deferred reads text blobs at once but gives the
// others as Bytes values that read their content each time it is asked
// for, while the transaction lasts: rows fetched whole then hold no
// pictures.
enum class BlobFetch { Content, Id, Deferred };

// Rows of an open select, fetched one at a time. Move-only; closed by its
// destructor, at the end of its rows and when its transaction ends.
class Cursor {
public:
    Cursor() = default;
    ~Cursor();
    Cursor(Cursor&& other) noexcept;
    Cursor& operator=(Cursor&& other) noexcept;
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    const Columns& columns() const;
    // Fetches the next row into row(); false after the last one. Fetching
    // from a cursor whose transaction has ended is a client FbError.
    bool next();
    const Row& row() const { return m_row; }
    // The rows not fetched yet.
    RowSet fetchAll();
    bool isOpen() const;
    void close();

private:
    friend class Statement;
    friend class Transaction;
    explicit Cursor(std::shared_ptr<detail::CursorState> state);

    std::shared_ptr<detail::CursorState> m_state;
    Row m_row;
};

// A prepared statement with positional "?" parameters, run as often as
// needed in any transaction of its connection.
class Statement {
public:
    Statement() = default;
    // Prepares sql (sent as WIN1252) within the transaction.
    Statement(Transaction& transaction, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int parameterCount() const;
    // The output columns (a select list, RETURNING, procedure outputs).
    const Columns& columns() const;
    bool returnsRows() const;

    // Runs the statement.
    void execute(Transaction& transaction, const Params& params = {});
    // Runs it and asks the server how many rows it inserted, updated or
    // deleted: one exchange more, for callers that use the number.
    qint64 executeCounted(Transaction& transaction, const Params& params = {});
    // Every row of a select, or the single row of RETURNING or EXECUTE
    // PROCEDURE, fetched into memory with blob contents.
    RowSet select(Transaction& transaction, const Params& params = {});
    // A cursor over a select.
    Cursor open(Transaction& transaction, const Params& params = {}, BlobFetch blobs = BlobFetch::Content);

private:
    std::shared_ptr<detail::StatementState> m_state;
};

} // namespace platform::fb
