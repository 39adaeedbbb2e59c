/*
 * Reads an INI file into memory once and answers every lookup from that copy. The constructor
 * decodes the bytes, and Parse builds a list of sections, each with its entries in file order.
 * FindSection and FindEntry do case-insensitive linear searches, and every Exists and Read method
 * goes through them. ReadInteger parses through IniStrToInt, and ReadBool goes through
 * ReadInteger.
 */
#include "IniFile.h"

#include <QFile>
#include <QStringDecoder>

namespace {

QString DecodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // Any invalid UTF-8 sequence makes the whole file be read again as Latin-1, which maps every
    // byte to a character, so decoding itself never fails.
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    return text;
}

bool IsHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

}  // namespace

std::optional<int> IniStrToInt(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    // At most eight digits keep the value within 32 bits, and the digit check rejects signs and
    // inner blanks. For example, "0xFFFFFFFF" gives 4294967295 unsigned, which the cast makes -1,
    // while "0x" alone gives nullopt.
    if (t.startsWith(u"0x", Qt::CaseInsensitive)) {
        const QString digits = t.mid(2);
        if (digits.isEmpty() || digits.size() > 8) return std::nullopt;
        for (QChar c : digits) {
            if (!IsHexDigit(c)) return std::nullopt;
        }
        return static_cast<int>(digits.toUInt(&ok, 16));
    }
    // Base 10 takes an optional sign. Empty text, other characters or a value outside int leave ok
    // false and give nullopt.
    const int value = t.toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return value;
}

TIniFile::TIniFile(const QString& fileName) : FFileName(fileName) {
    QFile file(fileName);
    // When the open fails, FSections stays empty and every read returns its default.
    if (file.open(QIODevice::ReadOnly)) Parse(DecodeText(file.readAll()));
}

void TIniFile::Parse(const QString& text) {
    Section* current = nullptr;
    // Lines are split on '\n' only; trimming then removes the '\r' that CRLF line endings leave
    // behind.
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.front() == u';') continue;
        if (line.front() == u'[' && line.back() == u']') {
            const QString name = line.mid(1, line.size() - 2).trimmed().toString();
            // An existing section of the same name is reused, so a repeated header adds to the
            // first one. Only one section per name is ever stored.
            current = nullptr;
            for (Section& s : FSections) {
                if (s.Name.compare(name, Qt::CaseInsensitive) == 0) current = &s;
            }
            // emplace_back may move the earlier sections, but current is taken from its result,
            // and no older pointer is kept.
            if (!current) current = &FSections.emplace_back(Section{name, {}});
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines before any header, or without "=", are dropped. A line "=x" stores an empty key.
        if (!current || eq < 0) continue;
        const QString key = line.left(eq).trimmed().toString();
        // FindEntry finds the same section as current, because there is only one per name, so a
        // repeated key keeps its first value.
        if (!FindEntry(current->Name, key)) {
            current->Entries.push_back({key, line.mid(eq + 1).trimmed().toString()});
        }
    }
}

const TIniFile::Section* TIniFile::FindSection(const QString& name) const {
    for (const Section& s : FSections) {
        if (s.Name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    }
    return nullptr;
}

const TIniFile::Entry* TIniFile::FindEntry(const QString& section, const QString& key) const {
    const Section* s = FindSection(section);
    if (!s) return nullptr;
    for (const Entry& e : s->Entries) {
        if (e.Key.compare(key, Qt::CaseInsensitive) == 0) return &e;
    }
    return nullptr;
}

bool TIniFile::SectionExists(const QString& section) const {
    return FindSection(section) != nullptr;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    return FindEntry(section, key) != nullptr;
}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const {
    const Entry* e = FindEntry(section, key);
    return e ? e->Value : defaultValue;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    const Entry* e = FindEntry(section, key);
    if (!e) return defaultValue;
    return IniStrToInt(e->Value).value_or(defaultValue);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    // The default travels as 1 or 0, so a value that is not an integer, such as "yes", returns
    // defaultValue.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}
