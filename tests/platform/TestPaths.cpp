/*
 * Checks the platform path helpers against the native separator. localPath turns stored
 * backslashes into '/' only where '/' is the separator, and withClosingSeparator ends a folder
 * with exactly one separator of either kind. lastSeparator finds the last '/' or '\', and the
 * colon of a drive only when asked. lastDataSeparator takes only '\' or ':'. The program folder
 * can be overridden and reset, the temp folder is the system's, and the version text has four
 * numbers.
 */
#include "platform/LocalPath.h"
#include "platform/ProgramFolder.h"
#include "platform/TempFolder.h"
#include "platform/VersionText.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace platform;

TEST(LocalPath, BackslashIsASeparatorOnlyOnTheLocalDisk) {
    const QString stored = QStringLiteral("C:\\KVR7\\Anexos\\foto.jpg");
    // On a '/' system each backslash becomes '/'. Elsewhere the stored text is already local and
    // comes back as it is.
    if (QDir::separator() == QLatin1Char('/')) {
        EXPECT_EQ(localPath(stored), QStringLiteral("C:/KVR7/Anexos/foto.jpg"));
    } else {
        EXPECT_EQ(localPath(stored), stored);
    }
    EXPECT_EQ(localPath(QStringLiteral("/srv/a/b")), QStringLiteral("/srv/a/b"));
}

TEST(LocalPath, ClosingSeparatorIsAddedOnce) {
    const QString sep = nativeSeparator();
    EXPECT_EQ(withClosingSeparator(QStringLiteral("/tmp/x")), QStringLiteral("/tmp/x") + sep);
    // Either slash already closing the path counts, so nothing is added even when it is not the
    // native one.
    EXPECT_EQ(withClosingSeparator(QStringLiteral("/tmp/x/")), QStringLiteral("/tmp/x/"));
    EXPECT_EQ(withClosingSeparator(QStringLiteral("C:\\x\\")), QStringLiteral("C:\\x\\"));
}

TEST(LocalPath, LocalPathsSplitAtBothSlashesAndNamesFromTheProductOnlyAtBackslashOrColon) {
    struct Case {
        const char* path;
        bool drive;
        qsizetype local;   // lastSeparator
        qsizetype product; // lastDataSeparator
    };
    // For "C:b.txt" lastSeparator counts the colon only with drive set (1, else -1), while
    // lastDataSeparator always counts it. For "C:\a/b.txt", '/' at 4 is local, but the product's
    // separator is the backslash at 2.
    const Case cases[] = {
        {"C:\\a\\b.txt", false, 4, 4}, {"/a/b.txt", false, 2, -1},   {"C:b.txt", false, -1, 1},
        {"C:b.txt", true, 1, 1},       {"b.txt", true, -1, -1},      {"C:\\a/b.txt", false, 4, 2},
        {"sub/a.pdf", true, 3, -1},    {"\\\\srv\\x\\", true, 7, 7}, {"", true, -1, -1},
    };
    for (const auto& c : cases) {
        const QString path = QString::fromLatin1(c.path);
        EXPECT_EQ(lastSeparator(path, c.drive), c.local) << c.path;
        EXPECT_EQ(lastDataSeparator(path), c.product) << c.path;
    }
}

TEST(ProgramFolder, IsInjectableAndEndsWithASeparator) {
    const QString own = programFolder();
    EXPECT_TRUE(own.endsWith(nativeSeparator())) << own.toStdString();
    // The override gets the closing separator too. The reset puts the real folder back for later
    // tests.
    setProgramFolder(QStringLiteral("/tmp/prog"));
    EXPECT_EQ(programFolder(), QStringLiteral("/tmp/prog") + nativeSeparator());
    resetProgramFolder();
    EXPECT_EQ(programFolder(), own);
}

TEST(TempFolder, IsTheSystemTemporaryFolderWithAClosingSeparator) {
    const QString folder = systemTempFolder();
    EXPECT_TRUE(folder.endsWith(nativeSeparator()));
    EXPECT_TRUE(QDir(folder).exists());
    // Compared after cleanPath, because only systemTempFolder adds the closing separator.
    EXPECT_EQ(QDir::cleanPath(folder), QDir::cleanPath(QDir::tempPath()));
}

TEST(VersionText, HasFourNumbers) {
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(versionText()).hasMatch())
        << versionText().toStdString();
}
