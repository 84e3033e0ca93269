#include "VersionText.h"

#include <QStringList>

namespace platform {

QString versionText() {
    // The project version may have fewer than four numbers; the missing
    // ones read as 0, as in a version resource.
    QStringList parts = QStringLiteral(CARGA_VERSION_TEXT).split(QLatin1Char('.'));
    while (parts.size() < 4) {
        parts.append(QStringLiteral("0"));
    }
    return parts.mid(0, 4).join(QLatin1Char('.'));
}

} // namespace platform
