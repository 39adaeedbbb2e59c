// The report engine's settings storage keeps nothing.
#include <gtest/gtest.h>

#include "main_window/utRBStorageNone.h"

namespace {

// Each write and the section erase go to storage that keeps nothing, so every read returns the
// default it is given. Reading the same bool with false and then with true shows that the answer
// follows the default, not a stored value.
TEST(RBStorageNone, ReadsGiveTheDefaultsAfterWrites) {
    TppCustomIniNone storage;
    const QString s = QStringLiteral("Preview");
    const QDate date(2024, 2, 29);
    const QTime time(13, 45, 10);
    const QDateTime dateTime(date, time);

    storage.WriteBool(s, "Maximized", true);
    storage.WriteDate(s, "Date", QDate(2001, 1, 1));
    storage.WriteDateTime(s, "Stamp", QDateTime(QDate(2001, 1, 1), QTime(1, 1)));
    storage.WriteFloat(s, "Zoom", 1.5);
    storage.WriteInteger(s, "Width", 1200);
    storage.WriteString(s, "Printer", "Laser");
    storage.WriteTime(s, "Time", QTime(1, 1));
    storage.EraseSection(s);

    EXPECT_FALSE(storage.ReadBool(s, "Maximized", false));
    EXPECT_TRUE(storage.ReadBool(s, "Maximized", true));
    EXPECT_EQ(storage.ReadDate(s, "Date", date), date);
    EXPECT_EQ(storage.ReadDateTime(s, "Stamp", dateTime), dateTime);
    EXPECT_EQ(storage.ReadFloat(s, "Zoom", 0.75), 0.75);
    EXPECT_EQ(storage.ReadInteger(s, "Width", 640), 640);
    EXPECT_EQ(storage.ReadString(s, "Printer", "Default"), u"Default");
    EXPECT_EQ(storage.ReadTime(s, "Time", time), time);
}

// The global storage is checked by its dynamic type. A write of 900 followed by a read that
// returns the default 480 shows that the shared instance also discards what it is given.
TEST(RBStorageNone, IsTheActiveStorage) {
    EXPECT_EQ(TppCustomIniNone::ClassDescription(), u"None");
    EXPECT_EQ(TppCustomIniNone::DefaultStorageName(), u"");
    TppIniStorage& active = ppActiveIniStorage();
    EXPECT_NE(dynamic_cast<TppCustomIniNone*>(&active), nullptr);
    active.WriteInteger("Preview", "Height", 900);
    EXPECT_EQ(active.ReadInteger("Preview", "Height", 480), 480);
}

}  // namespace
