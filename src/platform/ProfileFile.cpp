#include "ProfileFile.h"

#include "LocalPath.h"
#include "Win1252.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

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
    // An editor that saved the file as UTF-8 marks it so; without the mark
    // the file is the product's own, in the Windows code page.
    m_utf8 = bytes.startsWith(kUtf8Mark);
    QString text;
    if (m_utf8) {
        text = QStringDecoder(QStringDecoder::Utf8,
                              QStringDecoder::Flag::Stateless)(bytes.mid(kUtf8Mark.size()));
    } else {
        text = win1252::decode(bytes);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = text.split(QLatin1Char('\n'));
    if (!m_lines.isEmpty() && m_lines.last().isEmpty()) {
        m_lines.removeLast();
    }
}

qsizetype ProfileFile::findSection(const QString& section) const {
    const QString wanted = trimmed(section);
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString name = sectionName(m_lines[i]);
        if (!name.isNull() && sameName(name, wanted)) {
            return i;
        }
    }
    return -1;
}

qsizetype ProfileFile::sectionEnd(qsizetype headerIndex) const {
    qsizetype i = headerIndex + 1;
    while (i < m_lines.size() && sectionName(m_lines[i]).isNull()) {
        ++i;
    }
    return i;
}

qsizetype ProfileFile::findKey(qsizetype headerIndex, const QString& key) const {
    const QString wanted = trimmed(key);
    const qsizetype end = sectionEnd(headerIndex);
    for (qsizetype i = headerIndex + 1; i < end; ++i) {
        const QString& line = m_lines[i];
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
    const QString& text = m_lines[line];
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
    const QStringList before = m_lines;
    const QString entry = trimmed(key) + QLatin1Char('=') + value;
    qsizetype header = findSection(section);
    if (header < 0) {
        if (!m_lines.isEmpty() && !trimmed(m_lines.last()).isEmpty()) {
            m_lines.append(QString());
        }
        m_lines.append(QLatin1Char('[') + trimmed(section) + QLatin1Char(']'));
        m_lines.append(entry);
    } else if (const qsizetype line = findKey(header, key); line >= 0) {
        m_lines[line] = entry;
    } else {
        // After the section's last non-blank line, so the blank line that
        // separates it from the next section stays where it was.
        qsizetype insertAt = sectionEnd(header);
        while (insertAt > header + 1 && trimmed(m_lines[insertAt - 1]).isEmpty()) {
            --insertAt;
        }
        m_lines.insert(insertAt, entry);
    }
    if (!save()) {
        m_lines = before;
        return false;
    }
    return true;
}

bool ProfileFile::save() {
    QSaveFile file(localPath(m_path));
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    const QString text = m_lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    // Written back in the encoding it was read in, the mark included.
    const QByteArray bytes =
        m_utf8 ? kUtf8Mark + QStringEncoder(QStringEncoder::Utf8)(text) : win1252::encode(text);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        m_error = file.errorString();
        return false;
    }
    m_exists = true;
    m_error.clear();
    return true;
}

} // namespace platform
