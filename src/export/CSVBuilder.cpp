/*
 * Builds delimited lines value by value and renders the collected lines as text ending in CR LF.
 * SaveToFile converts that text to ASCII bytes and writes it through TReplacingFile, then calls
 * Commit.
 */
#include "export/CSVBuilder.h"

#include "data_access/QmDurableFile.h"
#include "data_access/QmErrors.h"

void TCSVRecordBuilder::AppendValue(const QString& text) {
    // The delimiter goes only between values, so the first value of a line has none.
    if (!FRecord.isEmpty()) FRecord += FDelimiter;
    FRecord += text;
}

void TCSVRecordBuilder::Add(const QString& AString) {
    AppendValue(FQuoteStrings ? u'"' + AString + u'"' : AString);
}

void TCSVRecordBuilder::Add(qint32 AInteger) { AppendValue(QString::number(AInteger)); }

void TCSVBuilder::AddRecord(std::shared_ptr<ICSVRecordBuilder> CSVRecord) {
    FRecords.push_back(std::move(CSVRecord));
}

QString TCSVBuilder::ToString() const {
    QString text;
    // Records are read through their shared pointers at render time, so changes made after
    // AddRecord still show.
    for (const auto& record : FRecords) text += record->ToString() + QStringLiteral("\r\n");
    return text;
}

void TCSVBuilder::SaveToFile(const QString& FileName) const {
    TReplacingFile file(FileName, QStringLiteral("the file"));
    file.Device().write(ToUsAscii(ToString()));
    file.Commit();
}

namespace {

// The ASCII letter a character's canonical decomposition starts with ("e"
// for "é"), or "?".
char BestFitLetter(QChar c) {
    // Decompositions can be nested, so the loop follows first characters until it reaches ASCII:
    // "ǘ" gives "ü", which gives "u". An ASCII non-letter gives "?".
    while (c.decompositionTag() == QChar::Canonical) {
        const QString decomposed = c.decomposition();
        if (decomposed.isEmpty()) break;
        c = decomposed.at(0);
        if (c.unicode() < 0x80) return c.isLetter() ? static_cast<char>(c.unicode()) : '?';
    }
    return '?';
}

}  // namespace

QByteArray ToUsAscii(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            bytes += static_cast<char>(c.unicode());
            continue;
        }
        // A surrogate pair is consumed whole and yields a single character, as the header states.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        bytes += BestFitLetter(c);
    }
    return bytes;
}
