#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace platform {

// An INI file read and written the way Windows profile files are:
// section and key names match without regard to case, values are trimmed
// of surrounding blanks, the first match wins, backslashes are plain
// characters, and the text is Windows-1252, or UTF-8 when the file starts
// with the UTF-8 byte-order mark and what follows it is valid UTF-8. The
// mark is no part of the first line and is kept. Writing a key replaces
// its line (or adds the key at the end of its section, or a new section at
// the end of the file) in the encoding the file was read in; every other
// line goes back byte for byte, with its own line end.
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
    struct Line {
        QString text;
        QByteArray bytes;  // as read, without the line end
        QByteArray ending; // "\r\n", "\n", or empty for a last line without one
        bool written = false;
    };

    qsizetype findSection(const QString& section) const; // index of the header line or -1
    qsizetype sectionEnd(qsizetype headerIndex) const;   // one past its last line
    qsizetype findKey(qsizetype headerIndex, const QString& key) const;
    // Inserts a written line; a new line ends as the file's first line does.
    void insertLine(qsizetype at, const QString& text);
    bool save();

    QString m_path;
    QList<Line> m_lines;
    bool m_exists = false;
    bool m_mark = false; // the file starts with the UTF-8 byte-order mark
    bool m_utf8 = false; // ... and the text after it is valid UTF-8
    // The line end of the file's first line, which new lines take; CR LF
    // in a new file or one of a single line.
    QByteArray m_newline = QByteArrayLiteral("\r\n");
    QString m_error;
};

} // namespace platform
