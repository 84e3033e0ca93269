#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// An INI file read and written the way Windows profile files are:
// section and key names match without regard to case, values are trimmed
// of surrounding blanks, the first match wins, backslashes are plain
// characters, and the text is Windows-1252, or UTF-8 when the file starts
// with the UTF-8 byte-order mark (which is no part of the first line, and
// is written back with the UTF-8 text). Writing a key replaces its
// value in place (or adds the key at the end of its section, or a new
// section at the end of the file) and leaves every other line as it was.
class ProfileFile {
public:
    // Reads the file now; a missing or unreadable file reads as empty.
    explicit ProfileFile(QString path);

    const QString& path() const { return m_path; }
    bool exists() const { return m_exists; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    bool hasKey(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;

    // Writes through to disk at once, as the profile API does. Returns
    // false (and keeps the old file) when the file cannot be written.
    bool writeString(const QString& section, const QString& key, const QString& value);

    QString errorString() const { return m_error; }

private:
    qsizetype findSection(const QString& section) const; // index of the header line or -1
    qsizetype sectionEnd(qsizetype headerIndex) const;   // one past its last line
    qsizetype findKey(qsizetype headerIndex, const QString& key) const;
    bool save();

    QString m_path;
    QStringList m_lines;
    bool m_exists = false;
    bool m_utf8 = false; // the file starts with the UTF-8 byte-order mark
    QString m_error;
};

} // namespace platform
