/*
 * Tests MemoryTable: text fields of fixed width, named indexes that order the rows, an optional
 * filter, and saving and loading as XML. logTable builds the log layout with two composite indexes
 * and calls createDataSet, which append needs. column reads one field over the visible rows in
 * their current order.
 */
#include "platform/datasets/MemoryTable.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

using platform::data::MemoryTable;

namespace {

MemoryTable logTable() {
    MemoryTable t;
    t.defineFields({{QStringLiteral("TIPO_LOG"), 20},
                    {QStringLiteral("FORM_LOG"), 250},
                    {QStringLiteral("REG_LOG"), 250}});
    // Index fields are listed separated by ';'.
    t.addIndex(QStringLiteral("Index1"), QStringLiteral("TIPO_LOG;FORM_LOG"));
    t.addIndex(QStringLiteral("Index2"), QStringLiteral("FORM_LOG;REG_LOG"));
    t.createDataSet();
    return t;
}

QStringList column(const MemoryTable& t, const QString& field) {
    QStringList out;
    for (int i = 0; i < t.rowCount(); ++i) {
        out.append(t.value(i, field));
    }
    return out;
}

} // namespace

// With no index chosen, rows keep insertion order, so REG_LOG reads 2, 1, 1. Index2 sorts by
// FORM_LOG then REG_LOG: (a,1), (b,1), (b,2). The 30-character TIPO_LOG, cut to 20, lands at row 1
// under that index.
TEST(MemoryTable, OrdersFilterAndCutsValuesToTheirWidth) {
    MemoryTable t = logTable();
    t.append({{QStringLiteral("TIPO_LOG"), QStringLiteral("ERRO")},
              {QStringLiteral("FORM_LOG"), QStringLiteral("b")},
              {QStringLiteral("REG_LOG"), QStringLiteral("2")}});
    t.append({{QStringLiteral("TIPO_LOG"), QStringLiteral("OK")},
              {QStringLiteral("FORM_LOG"), QStringLiteral("a")},
              {QStringLiteral("REG_LOG"), QStringLiteral("1")}});
    t.append({{QStringLiteral("TIPO_LOG"), QString(30, QLatin1Char('x'))},
              {QStringLiteral("FORM_LOG"), QStringLiteral("b")},
              {QStringLiteral("REG_LOG"), QStringLiteral("1")}});

    EXPECT_EQ(column(t, QStringLiteral("REG_LOG")),
              (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1")}));
    t.setIndexName(QStringLiteral("Index2"));
    EXPECT_EQ(column(t, QStringLiteral("FORM_LOG")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b")}));
    EXPECT_EQ(column(t, QStringLiteral("REG_LOG")),
              (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(t.value(1, QStringLiteral("TIPO_LOG")), QString(20, QLatin1Char('x')));

    t.setIndexName(QStringLiteral("Index1"));
    // Index1 sorts by TIPO_LOG first, so "ERRO" comes before "OK" and the x's.
    EXPECT_EQ(column(t, QStringLiteral("TIPO_LOG")).first(), QStringLiteral("ERRO"));
    // The filter sees the raw row and finds the field position through the table.
    t.setFilter([](const MemoryTable& table, const MemoryTable::Row& row) {
        return row[static_cast<std::size_t>(table.fieldIndex(QStringLiteral("FORM_LOG")))] ==
               QStringLiteral("b");
    });
    t.setFiltered(true);
    EXPECT_EQ(t.rowCount(), 2);
    // Under the filter, row 0 is the first visible row. The change is kept once the filter is off.
    t.setValue(0, QStringLiteral("TIPO_LOG"), QStringLiteral("CORRIGIR"));
    t.setFiltered(false);
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_TRUE(column(t, QStringLiteral("TIPO_LOG")).contains(QStringLiteral("CORRIGIR")));
    EXPECT_THROW(t.setIndexName(QStringLiteral("Nenhum")), std::runtime_error);
}

// The XML lists each field with its type and width, and is written as UTF-8. Quotes, '<', '&' and
// apostrophes come back unchanged.
TEST(MemoryTable, TheXmlFileLoadsBackWithTheSameFieldsWidthsAndRows) {
    MemoryTable t = logTable();
    t.append({{QStringLiteral("TIPO_LOG"), QStringLiteral("ERRO")},
              {QStringLiteral("FORM_LOG"), QStringLiteral("Cadastro de Óbitos \"Anexos\" <&>")},
              {QStringLiteral("REG_LOG"), QStringLiteral("Registro nº: 1|2 - Nome do Arquivo: a'b.pdf")}});
    t.append({{QStringLiteral("TIPO_LOG"), QStringLiteral("ERRO")}});
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("LOG_ERROS_IMP_ARQ.XML"));
    t.saveToFile(path);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("<FIELD attrname=\"TIPO_LOG\" fieldtype=\"string\" WIDTH=\"20\"/>"));
    EXPECT_TRUE(bytes.contains("encoding=\"UTF-8\""));
    EXPECT_TRUE(bytes.contains(QStringLiteral("Óbitos").toUtf8()));

    MemoryTable loaded;
    // An index defined before load does not stop fields and rows from loading.
    loaded.addIndex(QStringLiteral("unused"), QString());
    loaded.loadFromFile(path);
    ASSERT_EQ(loaded.fields().size(), 3u);
    EXPECT_EQ(loaded.fields()[1].name, QStringLiteral("FORM_LOG"));
    EXPECT_EQ(loaded.fields()[1].width, 250);
    ASSERT_EQ(loaded.rowCount(), 2);
    for (const QString& f :
         {QStringLiteral("TIPO_LOG"), QStringLiteral("FORM_LOG"), QStringLiteral("REG_LOG")}) {
        EXPECT_EQ(loaded.value(0, f), t.value(0, f));
    }
    // A field never set loads back empty.
    EXPECT_TRUE(loaded.value(1, QStringLiteral("REG_LOG")).isEmpty());

    QBuffer garbage;
    garbage.setData("not xml at all");
    garbage.open(QIODevice::ReadOnly);
    EXPECT_THROW(loaded.load(garbage), std::runtime_error);
    EXPECT_EQ(loaded.rowCount(), 2); // a failed load keeps what was there
}
