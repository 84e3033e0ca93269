#include "platform/firebird/Statement.h"

#include "platform/firebird/Message.h"
#include "platform/firebird/State.h"
#include "platform/firebird/Transaction.h"

#include <utility>

namespace platform::fb {

namespace {

const Columns& noColumns() {
    static const Columns none;
    return none;
}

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
    if (state.attachment != statement.attachment)
        throw FbError::client(
            QStringLiteral("The transaction belongs to another connection than the statement"));
    return state;
}

} // namespace

// ---- Cursor

Cursor::Cursor(std::shared_ptr<detail::CursorState> state) : m_state(std::move(state)) {}

Cursor::~Cursor() {
    close();
}

Cursor::Cursor(Cursor&& other) noexcept : m_state(std::move(other.m_state)), m_row(std::move(other.m_row)) {}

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

bool Cursor::next() {
    return detail::guard([&] {
        if (!m_state)
            return false;
        detail::CursorState& state = *m_state;
        if (!state.resultSet) {
            // Closed at the end of its rows or by the caller; but a cursor
            // that its transaction's end closed still had rows to give.
            if (!state.transaction->active())
                throw FbError::client(QStringLiteral("The cursor's transaction has already ended"));
            return false;
        }
        detail::Status status;
        detail::countRoundTrip();
        const int result = state.resultSet->fetchNext(status.throwing(), state.buffer.data());
        if (result == Firebird::IStatus::RESULT_NO_DATA) {
            close();
            m_row = Row();
            return false;
        }
        m_row = Row(state.statement->columns, detail::decodeRow(*state.statement, state.buffer.data(),
                                                                *state.transaction, state.readBlobContent));
        return true;
    });
}

RowSet Cursor::fetchAll() {
    QList<Row> rows;
    while (next())
        rows.append(m_row);
    return RowSet(m_state ? m_state->statement->columns : nullptr, std::move(rows));
}

// ---- Statement

Statement::Statement(Transaction& transaction, const QString& sql) {
    detail::guard([&] {
        detail::TransactionState& tx = TransactionAccess::state(transaction);
        Firebird::ITransaction* tra = tx.require();
        Firebird::IAttachment* attachment = tx.attachment->require();
        const QByteArray text = detail::toWire(sql, QStringLiteral("The statement"));
        detail::Status status;
        auto state = std::make_shared<detail::StatementState>();
        state->attachment = tx.attachment;
        detail::countRoundTrip();
        state->statement =
            attachment->prepare(status.throwing(), tra, static_cast<unsigned>(text.size()), text.constData(),
                                SQL_DIALECT_V6, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        switch (state->statement->getType(status.throwing())) {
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
        detail::describeOutput(*state);
        m_state = std::move(state);
    });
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

qint64 Statement::execute(Transaction& transaction, const Params& params) {
    return detail::guard([&] {
        detail::StatementState& state = requireState(m_state);
        detail::TransactionState& tx = transactionFor(state, transaction);
        Firebird::IStatement* statement = state.require();
        detail::InputMessage input = detail::buildInput(state, tx, params);
        std::vector<unsigned char> output(state.outputLength);
        const bool hasOutput = !state.fields.empty();
        detail::Status status;
        detail::countRoundTrip();
        statement->execute(status.throwing(), tx.require(), input.metadata.get(), input.buffer.data(),
                           hasOutput ? state.output.get() : nullptr, hasOutput ? output.data() : nullptr);
        detail::countRoundTrip(); // the affected rows are asked of the server
        return static_cast<qint64>(statement->getAffectedRecords(status.throwing()));
    });
}

RowSet Statement::select(Transaction& transaction, const Params& params) {
    if (returnsRows())
        return open(transaction, params).fetchAll();
    return detail::guard([&] {
        detail::StatementState& state = requireState(m_state);
        detail::TransactionState& tx = transactionFor(state, transaction);
        Firebird::IStatement* statement = state.require();
        detail::InputMessage input = detail::buildInput(state, tx, params);
        if (state.fields.empty()) {
            detail::Status status;
            detail::countRoundTrip();
            statement->execute(status.throwing(), tx.require(), input.metadata.get(), input.buffer.data(),
                               nullptr, nullptr);
            return RowSet(state.columns, {});
        }
        std::vector<unsigned char> output(state.outputLength);
        detail::Status status;
        detail::countRoundTrip();
        statement->execute(status.throwing(), tx.require(), input.metadata.get(), input.buffer.data(),
                           state.output.get(), output.data());
        Row row(state.columns, detail::decodeRow(state, output.data(), tx, true));
        return RowSet(state.columns, {std::move(row)});
    });
}

Cursor Statement::open(Transaction& transaction, const Params& params, BlobFetch blobs) {
    return detail::guard([&] {
        detail::StatementState& state = requireState(m_state);
        if (!state.hasCursor)
            throw FbError::client(
                QStringLiteral("The statement returns no cursor; run it with execute or select"));
        detail::TransactionState& tx = transactionFor(state, transaction);
        Firebird::IStatement* statement = state.require();
        detail::InputMessage input = detail::buildInput(state, tx, params);
        auto cursor = std::make_shared<detail::CursorState>();
        cursor->statement = m_state;
        cursor->transaction = TransactionAccess::state(transaction).shared_from_this();
        cursor->buffer.assign(state.outputLength, 0);
        cursor->readBlobContent = blobs == BlobFetch::Content;
        detail::Status status;
        detail::countRoundTrip();
        cursor->resultSet = statement->openCursor(status.throwing(), tx.require(), input.metadata.get(),
                                                  input.buffer.data(), state.output.get(), 0);
        std::erase_if(tx.cursors,
                      [](const std::weak_ptr<detail::CursorState>& weak) { return weak.expired(); });
        tx.cursors.push_back(cursor);
        return Cursor(std::move(cursor));
    });
}

} // namespace platform::fb
