// TIniFile: a read-only Windows INI file held wholly in memory.
//
// Sections in square brackets, Key=Value lines; section and key names are
// compared without regard to case, names and values lose surrounding
// blanks, lines beginning with ";" are comments. The text is read as UTF-8,
// or as Latin-1 when it is not valid UTF-8. Keys before the first section
// belong to no section and cannot be read, nor can lines without "=". A
// repeated section continues the first one; the first occurrence of a key
// wins.
#pragma once

#include <QString>
#include <optional>
#include <vector>

class TIniFile {
public:
    // Reads FileName at once; a missing or unreadable file reads as empty.
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const { return FFileName; }

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;

    // The value of Key, or Default when the key is absent.
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    // The value read as a decimal or "0x" hexadecimal integer; Default when
    // the key is absent or its value is not an integer.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // ReadInteger's value: 0 is false, any other integer true; Default when
    // the value is absent or not an integer.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

private:
    struct Entry {
        QString Key;
        QString Value;
    };
    struct Section {
        QString Name;
        std::vector<Entry> Entries;
    };

    void Parse(const QString& text);
    const Section* FindSection(const QString& name) const;
    const Entry* FindEntry(const QString& section, const QString& key) const;

    QString FFileName;
    std::vector<Section> FSections;
};

// Text as an optionally signed decimal or "0x" hexadecimal 32-bit integer
// (eight hexadecimal digits wrap, 0xFFFFFFFF is -1); nullopt when it is not
// one.
std::optional<int> IniStrToInt(const QString& text);
