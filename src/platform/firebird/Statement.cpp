/*
 * Public Cursor and Statement handles over the shared detail state, together with the detail
 * functions that prepare, cache, execute and fetch. Each public call that reaches the client runs
 * inside detail::guard, after checking that the handle holds state and that the transaction
 * belongs to the statement's attachment. A statement either runs without a cursor (run, then
 * affectedRows if asked), gives its single output row from execute, or opens a cursor that is
 * registered with its transaction so that commit or rollback can close it. fetch decodes rows
 * until there is no more data and then closes the result set.
 */
#include "platform/firebird/Statement.h"

#include "platform/firebird/Message.h"
#include "platform/firebird/State.h"
#include "platform/firebird/Transaction.h"

#include <QRegularExpression>

#include <utility>

namespace platform::fb {

namespace {

const Columns& noColumns() {
    static const Columns none;
    return none;
}

// A handle without state, default-constructed or moved from, fails here with a client FbError.
detail::StatementState& requireState(const std::shared_ptr<detail::StatementState>& state) {
    if (!state)
        throw FbError::client(QStringLiteral("The statement has not been prepared"));
    return *state;
}

// The transaction a statement runs in must belong to the statement's own
// connection.
detail::TransactionState& transactionFor(const detail::StatementState& statement,
                                         const Transaction& transaction) {
    detail::TransactionState& state = TransactionAccess::state(transaction);
    state.require();
    // The attachments are compared by shared-pointer identity, so two connections to the same
    // database still differ.
    if (state.attachment != statement.attachment)
        throw FbError::client(
            QStringLiteral("The transaction belongs to another connection than the statement"));
    return state;
}

} // namespace

// ---- Cursor

Cursor::Cursor(std::shared_ptr<detail::CursorState> state) : m_state(std::move(state)) {}

// Destruction closes the server cursor at once, whoever else still holds the state.
Cursor::~Cursor() {
    close();
}

Cursor::Cursor(Cursor&& other) noexcept : m_state(std::move(other.m_state)), m_row(std::move(other.m_row)) {}

// Closes this handle's own result set before taking over the other's state.
Cursor& Cursor::operator=(Cursor&& other) noexcept {
    if (this != &other) {
        close();
        m_state = std::move(other.m_state);
        m_row = std::move(other.m_row);
    }
    return *this;
}

const Columns& Cursor::columns() const {
    return m_state && m_state->statement->columns ? *m_state->statement->columns : noColumns();
}

bool Cursor::isOpen() const {
    return m_state && m_state->resultSet;
}

void Cursor::close() {
    if (m_state)
        detail::closeQuietly(m_state->resultSet);
}

// A handle without state reports no row rather than an error.
bool Cursor::next() {
    return detail::guard([&] { return m_state && detail::fetch(*m_state, m_row); });
}

// Gathers only the rows still to come, from wherever the cursor stands; each appended Row shares
// the statement's column list.
RowSet Cursor::fetchAll() {
    QList<Row> rows;
    while (next())
        rows.append(m_row);
    return RowSet(m_state ? m_state->statement->columns : nullptr, std::move(rows));
}

// ---- Statement

Statement::Statement(Transaction& transaction, const QString& sql) {
    // Prepares a fresh statement of its own, outside the attachment's cache.
    detail::guard([&] { m_state = detail::prepare(TransactionAccess::state(transaction), sql); });
}

Statement::~Statement() = default;
Statement::Statement(Statement&& other) noexcept = default;
Statement& Statement::operator=(Statement&& other) noexcept = default;

int Statement::parameterCount() const {
    return m_state ? static_cast<int>(m_state->inputCount) : 0;
}

const Columns& Statement::columns() const {
    return m_state && m_state->columns ? *m_state->columns : noColumns();
}

bool Statement::returnsRows() const {
    return m_state && m_state->hasCursor;
}

void Statement::execute(Transaction& transaction, const Params& params) {
    detail::guard([&] {
        detail::StatementState& state = requireState(m_state);
        detail::run(state, transactionFor(state, transaction), params);
    });
}

// The affected-row count is asked for in a second call, after the execute.
qint64 Statement::executeCounted(Transaction& transaction, const Params& params) {
    return detail::guard([&] {
        detail::StatementState& state = requireState(m_state);
        detail::run(state, transactionFor(state, transaction), params);
        return detail::affectedRows(state);
    });
}

RowSet Statement::select(Transaction& transaction, const Params& params) {
    return detail::guard([&] {
        detail::StatementState& state = requireState(m_state);
        return detail::selectRows(m_state, transactionFor(state, transaction), params);
    });
}

Cursor Statement::open(Transaction& transaction, const Params& params, BlobFetch blobs) {
    return detail::guard([&] {
        detail::StatementState& state = requireState(m_state);
        return Cursor(detail::openCursor(m_state, transactionFor(state, transaction), params, blobs));
    });
}

} // namespace platform::fb

namespace platform::fb::detail {

// PREPARE_PREFETCH_METADATA asks for the metadata along with the prepare, which is why the
// getType, getFlags and metadata calls below are not counted.
std::shared_ptr<StatementState> prepare(TransactionState& transaction, const QString& sql) {
    Firebird::ITransaction* tra = transaction.require();
    Firebird::IAttachment* attachment = transaction.attachment->require();
    const QByteArray text = toWire(sql, QStringLiteral("The statement"));
    Status status;
    auto state = std::make_shared<StatementState>();
    state->attachment = transaction.attachment;
    countRoundTrip();
    state->statement =
        attachment->prepare(status.throwing(), tra, static_cast<unsigned>(text.size()), text.constData(),
                            SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    state->type = state->statement->getType(status.throwing());
    // A refused type throws before the state is returned, so the state's destructor frees the
    // prepared statement.
    switch (state->type) {
    case isc_info_sql_stmt_start_trans:
    case isc_info_sql_stmt_commit:
    case isc_info_sql_stmt_rollback:
        // They would end or replace a transaction behind its guard.
        throw FbError::client(
            QStringLiteral("Transactions are started and ended through Transaction, not SQL"));
    default:
        break;
    }
    state->hasCursor =
        (state->statement->getFlags(status.throwing()) & Firebird::IStatement::FLAG_HAS_CURSOR) != 0;
    state->input.reset(state->statement->getInputMetadata(status.throwing()));
    state->inputCount = state->input->getCount(status.throwing());
    state->output.reset(state->statement->getOutputMetadata(status.throwing()));
    describeOutput(*state);
    return state;
}

bool fetch(CursorState& state, Row& row) {
    if (!state.resultSet) {
        // Closed at the end of its rows or by the caller; but a cursor that
        // its transaction's end closed still had rows to give.
        if (!state.transaction->active())
            throw FbError::client(QStringLiteral("The cursor's transaction has already ended"));
        return false;
    }
    Status status;
    countRoundTrip();
    // The row lands in the cursor's buffer, sized to outputLength when the cursor was opened, and
    // is decoded from there; the same buffer serves every fetch.
    const int result = state.resultSet->fetchNext(status.throwing(), state.buffer.data());
    // At the end of the data the result set is closed at once, so the statement is no longer busy,
    // and row is emptied.
    if (result == Firebird::IStatus::RESULT_NO_DATA) {
        closeQuietly(state.resultSet);
        row = Row();
        return false;
    }
    row = Row(state.statement->columns,
              decodeRow(*state.statement, state.buffer.data(), *state.transaction, state.blobs));
    return true;
}

// The lookup uses the wire text. A DDL statement empties the cache and is not kept; any other
// statement is kept for the next identical text.
std::shared_ptr<StatementState> cachedStatement(TransactionState& transaction, const QString& sql) {
    AttachmentState& attachment = *transaction.attachment;
    const QByteArray text = toWire(sql, QStringLiteral("The statement"));
    if (std::shared_ptr<StatementState> cached = attachment.statements.find(text))
        return cached;
    std::shared_ptr<StatementState> state = prepare(transaction, sql);
    if (state->type == isc_info_sql_stmt_ddl)
        attachment.statements.clear();
    else
        attachment.statements.keep(text, state);
    return state;
}

bool runOnce(TransactionState& transaction, const QString& sql) {
    // Only what changes rows and gives nothing back: a schema statement must
    // first empty the cache (see cachedStatement), and anything else may
    // give rows or end the transaction.
    static const QRegularExpression dataChange(QStringLiteral("^\\s*(UPDATE|INSERT|DELETE|MERGE)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    // A text with a parameter marker is a caller's mistake without
    // parameters; the prepared statement says so as it always has.
    if (!dataChange.match(sql).hasMatch() || sql.contains(QLatin1String("RETURNING"), Qt::CaseInsensitive) ||
        sql.contains(QLatin1Char('?')))
        return false;
    AttachmentState& attachment = *transaction.attachment;
    const QByteArray text = toWire(sql, QStringLiteral("The statement"));
    // A text that is already cached is left to its prepared statement.
    if (attachment.statements.find(text))
        return false;
    Firebird::ITransaction* tra = transaction.require();
    Status status;
    countRoundTrip();
    // No input or output message is passed, because the text carries its values as literals.
    attachment.require()->execute(status.throwing(), tra, static_cast<unsigned>(text.size()),
                                  text.constData(), SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
    return true;
}

// The output buffer is passed only when the statement has output fields; the values received are
// not read.
void run(StatementState& state, TransactionState& transaction, const Params& params) {
    Firebird::IStatement* statement = state.require();
    InputMessage input = buildInput(state, transaction, params);
    std::vector<unsigned char> output(state.outputLength);
    const bool hasOutput = !state.fields.empty();
    Status status;
    countRoundTrip();
    statement->execute(status.throwing(), transaction.require(), input.metadata.get(), input.buffer.data(),
                       hasOutput ? state.output.get() : nullptr, hasOutput ? output.data() : nullptr);
}

qint64 affectedRows(StatementState& state) {
    Status status;
    countRoundTrip();
    return static_cast<qint64>(state.require()->getAffectedRecords(status.throwing()));
}

// Takes one of three paths. A cursor statement is opened and drained, and its last fetch closes
// it. A statement without output fields is executed and gives an empty set. Any other is executed
// once and gives its single output row.
RowSet selectRows(const std::shared_ptr<StatementState>& statement, TransactionState& transaction,
                  const Params& params, BlobFetch blobs) {
    StatementState& state = *statement;
    if (state.hasCursor) {
        const std::shared_ptr<CursorState> cursor = openCursor(statement, transaction, params, blobs);
        QList<Row> rows;
        Row row;
        while (fetch(*cursor, row))
            rows.append(row);
        return RowSet(state.columns, std::move(rows));
    }
    Firebird::IStatement* handle = state.require();
    InputMessage input = buildInput(state, transaction, params);
    Status status;
    if (state.fields.empty()) {
        countRoundTrip();
        handle->execute(status.throwing(), transaction.require(), input.metadata.get(), input.buffer.data(),
                        nullptr, nullptr);
        return RowSet(state.columns, {});
    }
    std::vector<unsigned char> output(state.outputLength);
    countRoundTrip();
    handle->execute(status.throwing(), transaction.require(), input.metadata.get(), input.buffer.data(),
                    state.output.get(), output.data());
    Row row(state.columns, decodeRow(state, output.data(), transaction, blobs));
    return RowSet(state.columns, {std::move(row)});
}

std::shared_ptr<CursorState> openCursor(const std::shared_ptr<StatementState>& statement,
                                        TransactionState& transaction, const Params& params,
                                        BlobFetch blobs) {
    StatementState& state = *statement;
    if (!state.hasCursor)
        throw FbError::client(
            QStringLiteral("The statement returns no cursor; run it with execute or select"));
    Firebird::IStatement* handle = state.require();
    // The input is built before the cursor state, so a bad parameter fails before anything is
    // registered.
    InputMessage input = buildInput(state, transaction, params);
    auto cursor = std::make_shared<CursorState>();
    cursor->statement = statement;
    cursor->transaction = transaction.shared_from_this();
    cursor->buffer.assign(state.outputLength, 0);
    cursor->blobs = blobs;
    Status status;
    countRoundTrip();
    cursor->resultSet = handle->openCursor(status.throwing(), transaction.require(), input.metadata.get(),
                                           input.buffer.data(), state.output.get(), 0);
    // Expired entries are pruned on each open, so the transaction's list does not grow with every
    // cursor ever opened.
    std::erase_if(transaction.cursors, [](const std::weak_ptr<CursorState>& weak) { return weak.expired(); });
    transaction.cursors.push_back(cursor);
    // The statement remembers only this newest cursor, which is the one busy() checks.
    state.cursor = cursor;
    return cursor;
}

} // namespace platform::fb::detail
