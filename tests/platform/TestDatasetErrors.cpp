// The application's error messages recognise the dataset layer's English
// wording; these are the texts our datasets raise.
#include "platform/datasets/ChangeBuffer.h"
#include "platform/datasets/DatabaseError.h"
#include "platform/datasets/MemoryTable.h"
#include "platform/firebird/Row.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::data;

namespace {

// Returns the message of a DatabaseError the action throws; other exceptions pass through. If
// nothing is thrown, a marker text comes back, so the mismatch reads clearly in the failure
// output.
QString raised(const std::function<void()>& action) {
    try {
        action();
    } catch (const DatabaseError& e) {
        return e.message();
    }
    return QStringLiteral("(nothing raised)");
}

// A single required key field, so a post with nothing set must fail on INDICE.
std::vector<FieldDef> oneKey() {
    return {{QStringLiteral("INDICE"), FieldKind::Integer, 0, true, true}};
}

// The log is named but createDataSet is not called, so it stays closed until a case creates it.
MemoryTable namedLog() {
    MemoryTable t(QStringLiteral("CdsLog"));
    t.defineFields({{QStringLiteral("TIPO_LOG"), 20}});
    return t;
}

} // namespace

// A named dataset puts "name: " before its message and an unnamed one does not. The missing-value
// message from post has no prefix even on a named buffer.
TEST(DatasetErrors, AreWordedAsTheDatasetLayerWordsThem) {
    struct Case {
        const char* name;
        std::function<void()> action;
        QString text;
    };
    const Case cases[] = {
        {"unknown field of a named buffer",
         [] {
             ChangeBuffer b(oneKey(), QStringLiteral("cdsFT_IMAGENS"));
             b.open();
             b.append();
             b.setValue(QStringLiteral("COMPACTA_IMG"), 1);
         },
         QStringLiteral("cdsFT_IMAGENS: Field 'COMPACTA_IMG' not found")},
        {"append to a closed, unnamed buffer", [] { ChangeBuffer(oneKey()).append(); },
         QStringLiteral("Cannot perform this operation on a closed dataset")},
        {"set a value outside edit",
         [] {
             ChangeBuffer b(oneKey(), QStringLiteral("cdsFT_DOCUMENTO"));
             b.open();
             b.setValue(QStringLiteral("INDICE"), 1);
         },
         QStringLiteral("cdsFT_DOCUMENTO: Dataset not in edit or insert mode")},
        {"post without a required value",
         [] {
             ChangeBuffer b(oneKey(), QStringLiteral("cdsFT_IMAGENS"));
             b.open();
             b.append();
             b.post();
         },
         QStringLiteral("Field 'INDICE' must have a value")},
        {"append to a closed log", [] { namedLog().append({}); },
         QStringLiteral("CdsLog: Cannot perform this operation on a closed dataset")},
        {"unknown field of the log",
         [] {
             MemoryTable t = namedLog();
             t.createDataSet();
             t.append({{QStringLiteral("COD_EMP"), QStringLiteral("1")}});
         },
         QStringLiteral("CdsLog: Field 'COD_EMP' not found")},
        {"unknown column of named rows",
         [] {
             // Builds a one-column row set, so asking the first row for any other column raises
             // the not-found error.
             platform::fb::Column c;
             c.alias = QStringLiteral("NOME_ARQ");
             auto columns = std::make_shared<platform::fb::Columns>(QList{c});
             platform::fb::RowSet rows(columns, {platform::fb::Row(columns, {platform::fb::Value()})});
             rows.setName(QStringLiteral("cdsAux"));
             // The cast discards the looked-up value, since only the throw is checked.
             static_cast<void>(rows.first()[QStringLiteral("COD_EMP")]);
         },
         QStringLiteral("cdsAux: Field 'COD_EMP' not found")},
        {"unknown column of unnamed rows",
         [] { static_cast<void>(platform::fb::RowSet().columns().require(QStringLiteral("COD_EMP"))); },
         QStringLiteral("Field 'COD_EMP' not found")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(raised(c.action), c.text) << c.name;
    }
}
