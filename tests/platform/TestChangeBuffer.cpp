/*
 * Tests ChangeBuffer, which collects appended or edited rows and turns each posted row into one
 * SQL statement. post queues a row as pending, and applyUpdates hands each statement and its
 * parameters to a callback. The field list fixes the order of columns and parameters, the width
 * each text is cut to, and which fields are required or key. Table name and hooks are set before
 * open, then rows go through append or edit, setValue and post. A row the callback refuses by
 * throwing stays pending and is reported through the update-error hook.
 */
#include "platform/datasets/ChangeBuffer.h"

#include <gtest/gtest.h>

using namespace platform::data;

namespace {

// Each FieldDef lists name, kind and width, then two flags. The tests below use the first flag as
// required (post fails without CHAVE) and the second as key (the update's where clause uses INDICE
// and SEQ). Width matters only for Text fields.
std::vector<FieldDef> imageFields() {
    return {
        {QStringLiteral("INDICE"), FieldKind::Integer, 0, true, true},
        {QStringLiteral("SEQ"), FieldKind::Integer, 0, true, true},
        {QStringLiteral("CHAVE"), FieldKind::Text, 255, true, false},
        {QStringLiteral("ENVIA"), FieldKind::Text, 1, false, false},
        {QStringLiteral("LOGIN_INC"), FieldKind::Text, 30, false, false},
        {QStringLiteral("CONTEUDO"), FieldKind::Blob, 0, false, false},
    };
}

// Keeps one callback invocation so its SQL and parameters can be checked after applyUpdates
// returns.
struct Recorded {
    QString sql;
    std::vector<StatementParam> params;
};

} // namespace

// ENVIA and LOGIN_INC are never set, so the insert leaves them out and the table's defaults fill
// them. Field lookup ignores case ("indice"). Columns and parameters follow the field-definition
// order, so params[2] is CHAVE.
TEST(ChangeBuffer, InsertWritesOnlyTheNonNullFieldsSoDefaultsApply) {
    ChangeBuffer buffer(imageFields());
    buffer.setTableName(QStringLiteral("FT_IMAGENS"));
    buffer.open();
    buffer.append();
    buffer.setValue(QStringLiteral("indice"), 0);
    buffer.setValue(QStringLiteral("SEQ"), 1);
    buffer.setValue(QStringLiteral("CHAVE"), QStringLiteral("1|2017|35"));
    // A BlobFile value carries a file path, and the matching parameter still holds it as a
    // BlobFile.
    buffer.setValue(QStringLiteral("CONTEUDO"), QVariant::fromValue(BlobFile{QStringLiteral("/tmp/a.jpg")}));
    buffer.post();
    ASSERT_EQ(buffer.pendingCount(), 1);

    std::vector<Recorded> seen;
    const int errors =
        buffer.applyUpdates([&](const QString& sql, const std::vector<StatementParam>& params) {
            seen.push_back({sql, params});
        });
    EXPECT_EQ(errors, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].sql,
              QStringLiteral("insert into \"FT_IMAGENS\" (\"INDICE\", \"SEQ\", \"CHAVE\", \"CONTEUDO\") "
                             "values (?, ?, ?, ?)"));
    ASSERT_EQ(seen[0].params.size(), 4u);
    EXPECT_EQ(seen[0].params[2].value.toString(), QStringLiteral("1|2017|35"));
    EXPECT_EQ(seen[0].params[3].value.value<BlobFile>().path, QStringLiteral("/tmp/a.jpg"));
    EXPECT_EQ(buffer.pendingCount(), 0);
}

// Width is counted in characters: 255 'é' fill CHAVE exactly and stay whole. ENVIA (width 1) is
// cut at setValue already, so editValue shows "S". The blob is never cut.
TEST(ChangeBuffer, TextsLongerThanTheirFieldAreCutToItsWidth) {
    ChangeBuffer buffer(imageFields());
    buffer.setTableName(QStringLiteral("FT_IMAGENS"));
    // The audit hook's values are cut as well.
    buffer.setBeforeUpdate([](ChangeBuffer& b, int row, UpdateKind) {
        b.setRowValue(row, QStringLiteral("LOGIN_INC"), QString(31, QLatin1Char('l')));
    });
    buffer.open();
    buffer.append();
    buffer.setValue(QStringLiteral("INDICE"), 123456);
    buffer.setValue(QStringLiteral("SEQ"), 1);
    buffer.setValue(QStringLiteral("CHAVE"), QString(255, QChar(u'é')));
    buffer.setValue(QStringLiteral("ENVIA"), QStringLiteral("SN"));
    buffer.setValue(QStringLiteral("CONTEUDO"), QByteArray(300, 'x'));
    EXPECT_EQ(buffer.editValue(QStringLiteral("ENVIA")), QStringLiteral("S"));
    buffer.post();

    std::vector<Recorded> seen;
    ASSERT_EQ(buffer.applyUpdates([&](const QString& sql, const std::vector<StatementParam>& params) {
        seen.push_back({sql, params});
    }),
              0);
    ASSERT_EQ(seen.size(), 1u);
    const auto& params = seen[0].params;
    ASSERT_EQ(params.size(), 6u);
    EXPECT_EQ(params[0].value.toInt(), 123456);
    EXPECT_EQ(params[2].value.toString(), QString(255, QChar(u'é'))); // exactly its width: kept whole
    EXPECT_EQ(params[3].value.toString(), QStringLiteral("S"));
    EXPECT_EQ(params[4].value.toString(), QString(30, QLatin1Char('l')));
    EXPECT_EQ(params[5].value.toByteArray().size(), 300); // contents are no text
}

// An update sets only the fields changed since open, in definition order. It then locates the row
// by the key values it had when fetched. Parameters are new SEQ 3, ENVIA "S", then INDICE 7 and
// the original SEQ 2.
TEST(ChangeBuffer, UpdateSetsChangedFieldsAndLocatesTheRowByItsOriginalKey) {
    ChangeBuffer buffer(imageFields());
    buffer.setTableName(QStringLiteral("FT_IMAGENS"));
    // Row values are given in field-definition order.
    buffer.open({{7, 2, QStringLiteral("k"), QStringLiteral("N"), QStringLiteral("ana"), QByteArray("x")}});
    buffer.edit(0);
    buffer.setValue(QStringLiteral("SEQ"), 3);
    buffer.setValue(QStringLiteral("ENVIA"), QStringLiteral("S"));
    buffer.post();

    std::vector<StatementParam> params;
    // updateSql builds the statement and fills params without running anything.
    EXPECT_EQ(
        buffer.updateSql(0, &params),
        QStringLiteral(
            "update \"FT_IMAGENS\" set \"SEQ\" = ?, \"ENVIA\" = ? where \"INDICE\" = ? and \"SEQ\" = ?"));
    ASSERT_EQ(params.size(), 4u);
    EXPECT_EQ(params[0].value.toInt(), 3);
    EXPECT_EQ(params[2].value.toInt(), 7);
    EXPECT_EQ(params[3].value.toInt(), 2); // the key as fetched, not as edited
}

// The hook overwrites LOGIN_INC on every row before its statement, so "outro" never reaches the
// database. With ENVIA unset, params[3] is LOGIN_INC. When the row with SEQ 2 is refused, the
// error is counted and reported, that row stays pending, and the apply goes on to the third row.
TEST(ChangeBuffer, HookStampsTheRowAndRefusedRowsStayPending) {
    ChangeBuffer buffer(imageFields());
    buffer.setTableName(QStringLiteral("T"));
    std::vector<UpdateKind> hookKinds;
    buffer.setBeforeUpdate([&](ChangeBuffer& b, int row, UpdateKind kind) {
        hookKinds.push_back(kind);
        b.setRowValue(row, QStringLiteral("LOGIN_INC"), QStringLiteral("joao"));
    });
    QStringList errors;
    buffer.setUpdateError([&](const QString& message, UpdateKind) { errors.append(message); });
    buffer.open();
    for (int seq : {1, 2, 3}) {
        buffer.append();
        buffer.setValue(QStringLiteral("INDICE"), 5);
        buffer.setValue(QStringLiteral("SEQ"), seq);
        buffer.setValue(QStringLiteral("CHAVE"), QStringLiteral("k"));
        buffer.setValue(QStringLiteral("LOGIN_INC"), QStringLiteral("outro"));
        buffer.post();
    }
    std::vector<QString> logins;
    // params[1] is SEQ, which picks out the one row to refuse.
    const int refused = buffer.applyUpdates([&](const QString&, const std::vector<StatementParam>& params) {
        logins.push_back(params[3].value.toString());
        if (params[1].value.toInt() == 2) {
            throw std::runtime_error("violation of PRIMARY or UNIQUE KEY constraint \"PK_T\"");
        }
    });
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(logins,
              (std::vector<QString>{QStringLiteral("joao"), QStringLiteral("joao"), QStringLiteral("joao")}));
    EXPECT_EQ(hookKinds.size(), 3u);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("PK_T")));
    // Applied rows leave the pending list, and only the refused row remains.
    EXPECT_FALSE(buffer.isPending(0));
    EXPECT_TRUE(buffer.isPending(1));
    EXPECT_FALSE(buffer.isPending(2));

    // With an error limit of 0 the apply stops at the first refusal.
    EXPECT_EQ(
        buffer.applyUpdates(
            [](const QString&, const std::vector<StatementParam>&) { throw std::runtime_error("again"); }, 0),
        1);
    // Only one row was pending, so the second run returns 1 and the row is still pending.
    EXPECT_TRUE(buffer.isPending(1));
}

// post throws PostError when the required CHAVE is unset, and leaves the buffer in editing so
// values can still be filled in. cancel then drops the appended row entirely.
TEST(ChangeBuffer, PostRefusesAMissingRequiredValueAndCancelDropsTheAppend) {
    ChangeBuffer buffer(imageFields());
    buffer.open();
    buffer.append();
    buffer.setValue(QStringLiteral("INDICE"), 0);
    buffer.setValue(QStringLiteral("SEQ"), 1);
    EXPECT_THROW(buffer.post(), PostError);
    EXPECT_TRUE(buffer.editing());
    buffer.cancel();
    EXPECT_EQ(buffer.rowCount(), 0);
    EXPECT_EQ(buffer.pendingCount(), 0);

    // Closing discards what an earlier user left pending.
    buffer.append();
    buffer.setValue(QStringLiteral("INDICE"), 0);
    buffer.setValue(QStringLiteral("SEQ"), 1);
    buffer.setValue(QStringLiteral("CHAVE"), QStringLiteral("k"));
    buffer.post();
    // close throws away the pending row, so the reopened buffer starts with nothing to apply.
    buffer.close();
    buffer.open();
    EXPECT_EQ(buffer.pendingCount(), 0);
    // setValue needs append or edit first. An unknown field throws DatabaseError as well.
    EXPECT_THROW(buffer.setValue(QStringLiteral("SEQ"), 1), DatabaseError); // not editing
    buffer.append();
    EXPECT_THROW(buffer.setValue(QStringLiteral("NAO_EXISTE"), 1), DatabaseError);
}
