// Reading printed PDF files back as text with pdftotext (poppler-utils).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The text of Page (1-based; 0: every page) of File in its printed layout.
inline QString PdfText(const QString& file, int page = 0) {
    QStringList arguments{QStringLiteral("-layout")};
    if (page > 0) arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    arguments << file << QStringLiteral("-");
    QProcess process;
    process.start(QStringLiteral("pdftotext"), arguments);
    process.waitForFinished(-1);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The number of pages of File (pdfinfo).
inline int PdfPageCount(const QString& file) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {file});
    process.waitForFinished(-1);
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    }
    return 0;
}

// The lines of Text with runs of blanks made one blank, for comparing
// columns without depending on their exact spacing.
inline QStringList SimplifiedLines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(u'\n')) lines << line.simplified();
    return lines;
}
