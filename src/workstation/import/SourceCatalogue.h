#pragma once

// The twenty queries on the product's main database that find the
// attachments still to import. This is the only place that names the
// product's attachment tables and columns: every query returns the same
// fifteen columns (REGISTRO_PAI ... IMG_DOC), the process query nine court
// columns after them, and the rest of the import works on those columns and
// on the table and column names the rows carry as data.

#include <QList>
#include <QString>

// One query of the import and the title it runs under, which is always the
// TABELA_PAI of its rows.
struct Fonte {
    QString titulo;
    QString sql;
};

// Sources 1 to 15 in run order. The picture rows of source 15
// (AG_LEITURAS_IMAGENS) carry vDirTemp in CAMINHO_ANT; the folder enters the
// text as a quoted SQL string, so any folder name gives a valid query.
QList<Fonte> fontesFixas(const QString& vDirTemp);

// Sources 16 to 20 as ImportaFotos builds them part by part and runs them,
// in this order: IP_CAD_IPTU, AG_CADOS, OU_INFRACAO, CM_TERRENOS, OU_DIVERSO.
// CM_TERRENOS and OU_DIVERSO carry vDirTemp as source 15 does.
QList<Fonte> fontesFotos(const QString& vDirTemp);
