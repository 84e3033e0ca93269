#pragma once

#include "platform/firebird/Row.h"

#include <QString>

#include <optional>

// The query last opened on each database by AbreConsulta. Its reader frees
// it (resets the value) when done.
extern std::optional<platform::fb::RowSet> qrPrin; // main database
extern std::optional<platform::fb::RowSet> qrArq;  // archive database

// Runs a query on the main database (banco 0) into qrPrin, or on the
// archive database (any other number) into qrArq, connecting first when
// needed, and answers its rows. Connection and statement errors reach the
// caller, and the value is then left empty.
const platform::fb::RowSet& AbreConsulta(int banco, const QString& sql);
