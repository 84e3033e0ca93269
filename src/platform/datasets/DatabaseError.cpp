/*
 * Builds the dataset-layer exceptions. Each factory formats a fixed English text and passes it,
 * with the dataset name, to the two-argument constructor, which adds the prefix. The one-argument
 * constructor stores the final text both as what() and as message().
 */
#include "DatabaseError.h"

namespace platform::data {

namespace {

// Example: ("cdsAux", "x") gives "cdsAux: x", while ("", "x") gives just "x".
QString prefixed(const QString& dataset, const QString& message) {
    return dataset.isEmpty() ? message : dataset + QStringLiteral(": ") + message;
}

} // namespace

DatabaseError::DatabaseError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

DatabaseError::DatabaseError(const QString& dataset, const QString& message)
    : DatabaseError(prefixed(dataset, message)) {}

DatabaseError DatabaseError::fieldNotFound(const QString& dataset, const QString& field) {
    return DatabaseError(dataset, QStringLiteral("Field '%1' not found").arg(field));
}

DatabaseError DatabaseError::closedDataset(const QString& dataset) {
    return DatabaseError(dataset, QStringLiteral("Cannot perform this operation on a closed dataset"));
}

DatabaseError DatabaseError::notEditing(const QString& dataset) {
    return DatabaseError(dataset, QStringLiteral("Dataset not in edit or insert mode"));
}

} // namespace platform::data
