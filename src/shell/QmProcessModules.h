// The modules (executable and shared libraries) loaded into the running
// process, read from its memory map, and the text order the About box
// sorts them by.
#pragma once

#include <QString>
#include <optional>
#include <vector>

struct TQmModuleInfo {
    QString Name;     // file name without folder
    QString Version;  // see ModuleFileVersion
    QString Path;     // full path
};

// The modules of MapsText (the format of /proc/<pid>/maps): the files with
// an executable mapping, each once, in the order of their first mapping.
// Data files (fonts, locales), anonymous and special mappings ("[heap]",
// "[vdso]") and deleted files are left out.
std::vector<TQmModuleInfo> ModulesOfMaps(const QString& mapsText);
// ModulesOfMaps of this process; nullopt when the map cannot be read.
std::optional<std::vector<TQmModuleInfo>> LoadedModules();

// The version a library's file name carries after ".so." ("6.4.2" of
// "libQt6Core.so.6.4.2"); the running program's own file answers its build
// version; any other file an empty text.
QString ModuleFileVersion(const QString& path);

// The About box's comparison: the texts in capitals compared by their
// character codes; negative, 0 or positive. Versions compare as text, so
// "10.0" comes before "9.0".
int CompareModuleTexts(const QString& a, const QString& b);
