// TRbPageSpool: the pages of a layout composed once and kept, compressed,
// in a temporary file without a name, so that a preview can show any page,
// and print or save the pages it showed, without holding them in memory
// and without reading the rows again. The file goes with the spool, and
// with the program should it end any other way.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "reports/RbLayout.h"

class TRbPageSpool {
public:
    // Told how far the composition is: Pages of Total, Total being -1
    // while the pages are still being counted. Returns false to stop.
    using TProgress = std::function<bool(int pages, int total)>;

    // Composes every page of Layout into a file in Folder. Returns nullptr
    // when Progress stopped it. Throws EQmError when Folder cannot take the
    // pages (saying why: a full disk, no permission, ...), and what the
    // layout's row sources throw.
    static std::unique_ptr<TRbPageSpool> Compose(const TRbLayout& layout, const QString& folder,
                                                 const TProgress& progress = {});
    ~TRbPageSpool();
    TRbPageSpool(const TRbPageSpool&) = delete;
    TRbPageSpool& operator=(const TRbPageSpool&) = delete;

    int PageCount() const { return static_cast<int>(FEnds.size()); }
    // Page Index (0-based) as composed. Throws EQmError when it cannot be
    // read back.
    TRbPage Page(int index) const;
    // Paints every page with Painter, NewPage between pages (a
    // TRbPagePainter); returns the pages painted.
    int Paint(QPainter& painter, const std::function<bool()>& newPage) const;

private:
    TRbPageSpool(int fd, QString folder);
    void Append(const TRbPage& page);
    // The failed Action on the file, in plain words, as an EQmError.
    [[noreturn]] void Fail(int error, const QString& action) const;

    int FFd;
    QString FFolder;
    // Where each page's bytes end; page I starts where page I-1 ends.
    std::vector<qint64> FEnds;
};
