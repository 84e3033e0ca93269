#pragma once

#include "support/QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testsupport {

// A folder of the test's own, removed with everything in it at the end.
class TempDir {
public:
    TempDir() { EXPECT_TRUE(m_dir.isValid()) << qPrintable(m_dir.errorString()); }
    QString path() const { return m_dir.path(); }
    // Path of an entry, with "/" as on this system.
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // The folder with a closing separator, as the system keeps folders.
    QString folder() const { return m_dir.path() + QLatin1Char('/'); }

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
