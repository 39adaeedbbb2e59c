// Delimited text: a record builder assembles one line from string and
// integer values, a document builder collects lines and writes them to a
// file. Both are used through their interfaces and shared by std::shared_ptr;
// an object goes when its last reference does.
#pragma once

#include <QString>
#include <memory>
#include <vector>

class ICSVRecordBuilder {
public:
    virtual ~ICSVRecordBuilder() = default;
    // Appends the delimiter when the line holds text already, then the
    // value, in double quotes while QuoteStrings holds. Nothing inside the
    // value is escaped.
    virtual void Add(const QString& AString) = 0;
    // Appends the delimiter when the line holds text already, then the
    // value in decimal; never quoted.
    virtual void Add(qint32 AInteger) = 0;
    // Empties the line; delimiter and quoting stay.
    virtual void Clear() = 0;
    // The line, without a line break.
    virtual QString ToString() const = 0;
    // The settings; a change affects only values added afterwards.
    virtual QString GetDelimiter() const = 0;
    virtual bool GetQuoteStrings() const = 0;
    virtual void SetDelimiter(const QString& Value) = 0;
    virtual void SetQuoteStrings(bool Value) = 0;
};

class ICSVBuilder {
public:
    virtual ~ICSVBuilder() = default;
    // Appends a reference to the record; its text is taken when the
    // document is rendered.
    virtual void AddRecord(std::shared_ptr<ICSVRecordBuilder> CSVRecord) = 0;
    // Writes ToString to FileName in US-ASCII (other characters become a
    // best-fit ASCII letter or "?"), replacing an existing file only once
    // the new one is complete. The folder must exist. Throws EQmError naming
    // the file when it cannot be written.
    virtual void SaveToFile(const QString& FileName) const = 0;
    // Every record's line followed by CR LF, in the order added; empty for
    // a document without records.
    virtual QString ToString() const = 0;
};

class TCSVRecordBuilder final : public ICSVRecordBuilder {
public:
    void Add(const QString& AString) override;
    void Add(qint32 AInteger) override;
    void Clear() override { FRecord.clear(); }
    QString ToString() const override { return FRecord; }
    QString GetDelimiter() const override { return FDelimiter; }
    bool GetQuoteStrings() const override { return FQuoteStrings; }
    void SetDelimiter(const QString& Value) override { FDelimiter = Value; }
    void SetQuoteStrings(bool Value) override { FQuoteStrings = Value; }

private:
    void AppendValue(const QString& text);

    QString FRecord;
    QString FDelimiter = QStringLiteral(", ");
    bool FQuoteStrings = true;
};

class TCSVBuilder final : public ICSVBuilder {
public:
    void AddRecord(std::shared_ptr<ICSVRecordBuilder> CSVRecord) override;
    void SaveToFile(const QString& FileName) const override;
    QString ToString() const override;

private:
    std::vector<std::shared_ptr<ICSVRecordBuilder>> FRecords;
};

// Text as US-ASCII bytes: a character outside 7-bit ASCII becomes the
// ASCII letter its canonical decomposition starts with, else "?" (one per
// character, surrogate pairs included).
QByteArray ToUsAscii(const QString& text);
