/*
 * Tests FetchedDataSet, which holds the rows a fetch callback returns and offers a current row,
 * in-memory edits and refresh. Fonte plays the provider and counts its fetches, so a test can tell
 * when the set fetched again.
 */
#include "platform/datasets/DatabaseError.h"
#include "platform/datasets/FetchedDataSet.h"

#include <gtest/gtest.h>

#include <memory>

using platform::data::FetchedDataSet;
using platform::fb::Column;
using platform::fb::Columns;
using platform::fb::Row;
using platform::fb::RowSet;
using platform::fb::Value;

namespace {

// Rows (COD, NOME) as the provider fetches them; a test changes them to see
// whether the set fetched again.
struct Fonte {
    // A null QString in linhas becomes a null Value in the fetched row.
    QList<std::pair<int, QString>> linhas{{1, QStringLiteral("um")}, {2, QStringLiteral("dois")}};
    int buscas = 0;

    // Builds fresh columns on each call, with name and alias alike.
    RowSet busca() {
        ++buscas;
        auto coluna = [](const char* nome) {
            Column c;
            c.name = c.alias = QString::fromLatin1(nome);
            return c;
        };
        auto colunas = std::make_shared<const Columns>(QList<Column>{coluna("COD"), coluna("NOME")});
        QList<Row> rows;
        for (const auto& [cod, nome] : linhas) {
            rows.append(Row(colunas, {Value(cod), nome.isNull() ? Value() : Value(nome)}));
        }
        return RowSet(colunas, rows);
    }
};

// setRecNo outside 0 to count−1 is ignored, and field lookup ignores case. post keeps the edit and
// counts one change. insert adds a blank row, which cancel drops. refresh fetches again, clears
// the changes and keeps row 1, which now holds a null NOME. Outside edit, setFieldText throws.
TEST(FetchedDataSet, CurrentRowEditsAndRefresh) {
    Fonte fonte;
    FetchedDataSet dados([&fonte] { return fonte.busca(); });
    dados.open();
    EXPECT_EQ(dados.recNo(), 0);
    dados.setRecNo(1);
    dados.setRecNo(5); // out of range: stays
    EXPECT_EQ(dados.fieldAsText(QStringLiteral("nome")), QStringLiteral("dois"));

    dados.edit();
    dados.setFieldText(QStringLiteral("NOME"), QStringLiteral("DOIS"));
    EXPECT_EQ(dados.state(), FetchedDataSet::State::Edit);
    dados.post();
    EXPECT_EQ(dados.fieldAsText(QStringLiteral("NOME")), QStringLiteral("DOIS"));
    EXPECT_EQ(dados.changeCount(), 1);

    dados.insert();
    EXPECT_EQ(dados.recordCount(), 3);
    EXPECT_EQ(dados.fieldAsText(QStringLiteral("COD")), QString());
    dados.cancel();
    EXPECT_EQ(dados.recordCount(), 2);

    fonte.linhas = {{1, QStringLiteral("um")}, {2, QString()}, {3, QStringLiteral("tres")}};
    dados.refresh();
    EXPECT_EQ(fonte.buscas, 2);
    EXPECT_EQ(dados.changeCount(), 0);
    EXPECT_EQ(dados.recNo(), 1);
    EXPECT_EQ(dados.fieldAsText(QStringLiteral("NOME")), QString()); // null
    EXPECT_THROW(dados.fieldAsText(QStringLiteral("OUTRA")), platform::data::DatabaseError);
    EXPECT_THROW(dados.setFieldText(QStringLiteral("NOME"), QStringLiteral("x")),
                 platform::data::DatabaseError);
}

// With no rows, recNo is -1 and edit is ignored, leaving the state at Browse.
TEST(FetchedDataSet, EmptySetHasNoCurrentRow) {
    Fonte fonte;
    fonte.linhas.clear();
    FetchedDataSet dados([&fonte] { return fonte.busca(); });
    dados.open();
    EXPECT_TRUE(dados.isEmpty());
    EXPECT_EQ(dados.recNo(), -1);
    dados.edit();
    EXPECT_EQ(dados.state(), FetchedDataSet::State::Browse);
}

} // namespace
