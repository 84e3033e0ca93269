#pragma once

#include "workstation/import/ResultLog.h"

#include "platform/datasets/MemoryTable.h"

#include <QString>

namespace testsupport {

// An error-log row as the import and the corrections leave it.
struct LinhaLog {
    QString tipo, form, reg, msg, dat, path;
};

// An open error log holding the rows, in the order given.
inline void preencheLog(platform::data::MemoryTable& log, const std::vector<LinhaLog>& linhas) {
    ResultLog::defineCdsLog(log);
    log.createDataSet();
    for (const LinhaLog& l : linhas) {
        log.append({{QStringLiteral("TIPO_LOG"), l.tipo},
                    {QStringLiteral("FORM_LOG"), l.form},
                    {QStringLiteral("REG_LOG"), l.reg},
                    {QStringLiteral("MSG_LOG"), l.msg},
                    {QStringLiteral("DAT_LOG"), l.dat},
                    {QStringLiteral("PATH_LOG"), l.path}});
    }
}

} // namespace testsupport
