#pragma once

#include "support/QtPrinters.h"

#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Transaction.h"

#include "support/TempDir.h"
#include "support/TestServer.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

// Each test owns a database of its own in a folder of its own on the shared
// sandbox, so the tests can run side by side.
class FirebirdTest : public ::testing::Test {
protected:
    QString databaseString(const QString& name = QStringLiteral("test.fdb")) const {
        return testsupport::databaseString(m_dir.file(name));
    }

    platform::fb::Connection createDatabase(const QString& name = QStringLiteral("test.fdb")) {
        return platform::fb::Connection::create(databaseString(name), testsupport::kAppUser,
                                                testsupport::kAppPassword);
    }

    platform::fb::Connection attach(const QString& name = QStringLiteral("test.fdb")) {
        return platform::fb::Connection::attach(databaseString(name), testsupport::kAppUser,
                                                testsupport::kAppPassword);
    }

    // The count of rows of a table, seen by a transaction of its own.
    static qint64 countRows(platform::fb::Connection& connection, const QString& table) {
        return connection.select(QStringLiteral("SELECT COUNT(*) FROM ") + table).first().at(0).toInt64();
    }

private:
    testsupport::TempDir m_dir;
};

namespace platform::fb {
inline void PrintTo(const Value& value, std::ostream* out) {
    *out << "kind " << static_cast<int>(value.kind()) << ": " << value.toString().toStdString();
}
} // namespace platform::fb

// Run a statement that must fail and hand back its error.
template <typename F>
platform::fb::FbError expectFbError(F&& body) {
    try {
        body();
    } catch (const platform::fb::FbError& e) {
        return e;
    }
    ADD_FAILURE() << "no FbError was raised";
    return platform::fb::FbError::client(QString());
}
