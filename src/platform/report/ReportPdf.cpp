#include "ReportPdf.h"

#include "BandReport.h"

#include <QIODevice>
#include <QPdfWriter>

namespace platform::report {

bool writePdf(const PreparedReport& report, QIODevice& device) {
    if (!device.isOpen() || !device.isWritable()) {
        return false;
    }
    QPdfWriter writer(&device);
    // Fine enough that text placed in tenths of a millimetre keeps its place.
    writer.setResolution(600);
    writer.setTitle(report.layout().title);
    writer.setCreator(QStringLiteral("CargaAnexos"));
    setUpPage(report.layout(), writer);
    return report.print(writer);
}

} // namespace platform::report
