#include "AbreConsulta.h"

#include "database/UDM.h"
#include "database/UDMArquivos.h"

std::optional<platform::fb::RowSet> qrPrin;
std::optional<platform::fb::RowSet> qrArq;

const platform::fb::RowSet& AbreConsulta(int banco, const QString& sql) {
    std::optional<platform::fb::RowSet>& destino = banco == 0 ? qrPrin : qrArq;
    platform::SqlConnection& conexao = banco == 0 ? dm->Conexao : DMArq->ConARQ;
    // A failed query must not leave the rows of an earlier one behind, where
    // the caller would read them as its own.
    destino.reset();
    destino = conexao.select(sql);
    return *destino;
}
