#pragma once

class QIODevice;

namespace platform::report {

class PreparedReport;

// Writes every page of the report as a PDF document into an open device.
// False when the device refused it; the device's errorString() then tells
// why (a QSaveFile also learns of failed writes only at its commit).
bool writePdf(const PreparedReport& report, QIODevice& device);

} // namespace platform::report
