#include "ProfileFile.h"

#include "LocalPath.h"
#include "Win1252.h"

#include <QFile>
#include <QSaveFile>

namespace platform {
namespace {

const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

// Windows profile files trim blanks and tabs around names and values.
QString trimmed(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t');
    };
    while (begin < end && blank(text[begin])) {
        ++begin;
    }
    while (end > begin && blank(text[end - 1])) {
        --end;
    }
    return text.mid(begin, end - begin).toString();
}

// The section name of a "[name]" line, or a null text for any other line.
QString sectionName(const QString& line) {
    const QString t = trimmed(line);
    if (!t.startsWith(QLatin1Char('['))) {
        return {};
    }
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return trimmed(QStringView(t).mid(1, close < 0 ? -1 : close - 1));
}

bool isComment(const QString& line) {
    const QString t = trimmed(line);
    return t.startsWith(QLatin1Char(';'));
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

ProfileFile::ProfileFile(QString path) : m_path(std::move(path)) {
    QFile file(localPath(m_path));
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    m_exists = true;
    const QByteArray bytes = file.readAll();
    QByteArrayView body(bytes);
    m_mark = body.startsWith(kUtf8Mark);
    if (m_mark) {
        body = body.sliced(kUtf8Mark.size());
    }
    // An editor that saved the file as UTF-8 marks it so; without the mark
    // the file is the product's own, in the Windows code page. A file that
    // was converted only half-way keeps the mark over Windows-1252 text,
    // which UTF-8 would turn into replacement characters: it is read as if
    // it had no mark.
    m_utf8 = m_mark && body.isValidUtf8();
    // Every line keeps the bytes it was read with, so that writing one key
    // gives the others back exactly, whatever they hold and however they end.
    qsizetype start = 0;
    while (start < body.size()) {
        const qsizetype newline = body.indexOf('\n', start);
        const qsizetype next = newline < 0 ? body.size() : newline + 1;
        qsizetype end = newline < 0 ? body.size() : newline;
        if (newline >= 0 && end > start && body[end - 1] == '\r') {
            --end;
        }
        Line line;
        line.bytes = body.sliced(start, end - start).toByteArray();
        line.ending = body.sliced(end, next - end).toByteArray();
        line.text = m_utf8 ? QString::fromUtf8(line.bytes) : win1252::decode(line.bytes);
        if (m_lines.isEmpty() && !line.ending.isEmpty()) {
            m_newline = line.ending;
        }
        m_lines.append(line);
        start = next;
    }
}

qsizetype ProfileFile::findSection(const QString& section) const {
    const QString wanted = trimmed(section);
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString name = sectionName(m_lines[i].text);
        if (!name.isNull() && sameName(name, wanted)) {
            return i;
        }
    }
    return -1;
}

qsizetype ProfileFile::sectionEnd(qsizetype headerIndex) const {
    qsizetype i = headerIndex + 1;
    while (i < m_lines.size() && sectionName(m_lines[i].text).isNull()) {
        ++i;
    }
    return i;
}

qsizetype ProfileFile::findKey(qsizetype headerIndex, const QString& key) const {
    const QString wanted = trimmed(key);
    const qsizetype end = sectionEnd(headerIndex);
    for (qsizetype i = headerIndex + 1; i < end; ++i) {
        const QString& line = m_lines[i].text;
        if (isComment(line)) {
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0 && sameName(trimmed(QStringView(line).left(eq)), wanted)) {
            return i;
        }
    }
    return -1;
}

bool ProfileFile::hasSection(const QString& section) const {
    return findSection(section) >= 0;
}

bool ProfileFile::hasKey(const QString& section, const QString& key) const {
    const qsizetype header = findSection(section);
    return header >= 0 && findKey(header, key) >= 0;
}

QString ProfileFile::readString(const QString& section, const QString& key,
                                const QString& defaultValue) const {
    const qsizetype header = findSection(section);
    const qsizetype line = header < 0 ? -1 : findKey(header, key);
    if (line < 0) {
        return defaultValue;
    }
    const QString& text = m_lines[line].text;
    QString value = trimmed(QStringView(text).mid(text.indexOf(QLatin1Char('=')) + 1));
    // The profile API strips one pair of matching quotes around a value.
    if (value.size() >= 2 && ((value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'))) ||
                              (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''))))) {
        value = value.mid(1, value.size() - 2);
    }
    return value;
}

bool ProfileFile::writeString(const QString& section, const QString& key, const QString& value) {
    if (!m_utf8 && !win1252::canEncode(section + key + value)) {
        m_error =
            QStringLiteral("O texto não pode ser gravado em %1: há caracteres fora do WIN1252").arg(m_path);
        return false;
    }
    const QList<Line> before = m_lines;
    const QString entry = trimmed(key) + QLatin1Char('=') + value;
    qsizetype header = findSection(section);
    if (header < 0) {
        if (!m_lines.isEmpty() && !trimmed(m_lines.last().text).isEmpty()) {
            insertLine(m_lines.size(), QString());
        }
        insertLine(m_lines.size(), QLatin1Char('[') + trimmed(section) + QLatin1Char(']'));
        insertLine(m_lines.size(), entry);
    } else if (const qsizetype line = findKey(header, key); line >= 0) {
        // The line keeps its own line end.
        m_lines[line].text = entry;
        m_lines[line].written = true;
    } else {
        // After the section's last non-blank line, so the blank line that
        // separates it from the next section stays where it was.
        qsizetype insertAt = sectionEnd(header);
        while (insertAt > header + 1 && trimmed(m_lines[insertAt - 1].text).isEmpty()) {
            --insertAt;
        }
        insertLine(insertAt, entry);
    }
    if (!save()) {
        m_lines = before;
        return false;
    }
    return true;
}

void ProfileFile::insertLine(qsizetype at, const QString& text) {
    // Only the last line can lack a line end; a line after it needs one.
    if (at > 0 && m_lines[at - 1].ending.isEmpty()) {
        m_lines[at - 1].ending = m_newline;
    }
    m_lines.insert(at, Line{text, {}, m_newline, true});
}

bool ProfileFile::save() {
    QSaveFile file(localPath(m_path));
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    // A written line takes the encoding the file was read in: Windows-1252
    // text behind a mark stays Windows-1252, so that the next read still
    // takes the whole file as Windows-1252.
    QByteArray bytes = m_mark ? kUtf8Mark : QByteArray();
    for (const Line& line : std::as_const(m_lines)) {
        bytes += line.written ? (m_utf8 ? line.text.toUtf8() : win1252::encode(line.text)) : line.bytes;
        bytes += line.ending;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = file.errorString();
        return false;
    }
    m_exists = true;
    m_error.clear();
    return true;
}

} // namespace platform
