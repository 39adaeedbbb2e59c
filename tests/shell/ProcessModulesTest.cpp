// The process's module list of the About box and its text order.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

#include "shell/QmProcessModules.h"

namespace {

TEST(ProcessModules, FilesWithCodeOnceInOrderOfFirstMapping) {
    const QString maps = QStringLiteral(
        "55d0c000-55d0d000 r--p 00000000 08:01 1234 /opt/ucr/bin/ucr-tool\n"
        "55d0d000-55d0e000 r-xp 00001000 08:01 1234 /opt/ucr/bin/ucr-tool\n"
        "7f00a000-7f00b000 r--p 00000000 08:01 2222 /usr/lib/x86_64-linux-gnu/libQt6Core.so.6.4.2\n"
        "7f00b000-7f00c000 r-xp 00001000 08:01 2222 /usr/lib/x86_64-linux-gnu/libQt6Core.so.6.4.2\n"
        "7f00c000-7f00d000 rw-p 00000000 00:00 0 \n"
        "7f00d000-7f00e000 rw-p 00000000 00:00 0 [heap]\n"
        "7f00e000-7f00f000 r--p 00000000 08:01 3333 /usr/lib/x86_64-linux-gnu/libc.so.6\n"
        "7f00e800-7f00f000 r--p 00000000 08:01 6666 "
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\n"
        "7f00f000-7f010000 r-xp 00000000 08:01 4444 /tmp/gone.so (deleted)\n"
        "7f010000-7f011000 r--p 00000000 08:01 5555 /usr/lib/locale/C.utf8/LC_CTYPE\n"
        "7f011000-7f012000 r-xp 00001000 08:01 3333 /usr/lib/x86_64-linux-gnu/libc.so.6\n"
        "7ffd0000-7ffd1000 r-xp 00000000 00:00 0 [vdso]\n");
    const std::vector<TQmModuleInfo> modules = ModulesOfMaps(maps);
    ASSERT_EQ(modules.size(), 3u);
    const struct {
        const char* Name;
        const char* Version;
    } expected[] = {{"ucr-tool", ""}, {"libQt6Core.so.6.4.2", "6.4.2"}, {"libc.so.6", "6"}};
    for (size_t i = 0; i < modules.size(); ++i) {
        EXPECT_EQ(modules[i].Name.toStdString(), expected[i].Name) << i;
        EXPECT_EQ(modules[i].Version.toStdString(), expected[i].Version) << i;
    }
    EXPECT_EQ(modules[1].Path.toStdString(), "/usr/lib/x86_64-linux-gnu/libQt6Core.so.6.4.2");
}

TEST(ProcessModules, ThisProcessListsItselfAndQtWithItsVersion) {
    const auto modules = LoadedModules();
    ASSERT_TRUE(modules.has_value());
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const auto self = std::find_if(modules->begin(), modules->end(),
                                   [&](const TQmModuleInfo& m) { return m.Path == own; });
    ASSERT_NE(self, modules->end());
    EXPECT_EQ(self->Version.count(u'.'), 3) << self->Version.toStdString();
    const auto qt = std::find_if(modules->begin(), modules->end(), [](const TQmModuleInfo& m) {
        return m.Name.startsWith(QLatin1String("libQt6Core.so."));
    });
    ASSERT_NE(qt, modules->end());
    EXPECT_TRUE(qt->Version.startsWith(QLatin1String("6."))) << qt->Version.toStdString();
}

TEST(ProcessModules, TextsCompareInCapitalsByCharacterCode) {
    const struct {
        const char* A;
        const char* B;
        int Sign;
    } cases[] = {
        {"10.0", "9.0", -1},        // as text, not as numbers
        {"libc.so", "LIBC.SO", 0},  // case does not count
        {"a", "B", -1},
        {"_x", "a", 1},  // in capitals "_" (0x5F) comes after "A" (0x41)
    };
    for (const auto& c : cases) {
        const int result = CompareModuleTexts(QString::fromLatin1(c.A), QString::fromLatin1(c.B));
        const int sign = (result > 0) - (result < 0);
        EXPECT_EQ(sign, c.Sign) << c.A << " vs " << c.B;
    }
}

}  // namespace
