// Connection-string values that hold ";", "=" or quotes: written quoted,
// read back as they were; values no connection string can hold refused.
#include <gtest/gtest.h>

#include "data_access/QmConnectionString.h"
#include "data_access/QmErrors.h"
#include "data_access/QuelmarkCfg.h"

namespace {

// Each value is placed by Entry between two plain entries. A quote or separator that escaped its
// value would then spoil Provider or Port as well as Data Source.
TEST(QmConnectionString, QuotedValuesReadBackAsWritten) {
    const char* const values[] = {
        "/srv/ucr/Quelmark.Data/ucr.db",  // plain: written as it is
        "/tmp/a;b/Quelmark.Data/ucr.db",
        "/tmp/a=b/ucr.db",
        "/tmp/say \"hi\"/ucr.db",
        "/tmp/it's/ucr.db",
        "\"",
        "\"\"",
        "'",
        ";",
        "a\";b",
        " leading and trailing blanks ",
        "",
        "Data Source=/elsewhere/ucr.db",
        "/tmp/ünï cödé;x",
    };
    for (const char* raw : values) {
        const QString value = QString::fromUtf8(raw);
        // For example, "/tmp/a;b/Quelmark.Data/ucr.db" must be written quoted so that its ";" does
        // not end the entry early.
        const QString text = QStringLiteral("Provider=SQLITE;") +
                             TQmConnectionString::Entry(QStringLiteral("Data Source"), value) +
                             QStringLiteral(";Port=5");
        const TQmConnectionString cs(text);
        EXPECT_EQ(cs.Value(QStringLiteral("Data Source")), value)
            << raw << " as " << text.toStdString();
        EXPECT_EQ(cs.Value(QStringLiteral("Provider")), QStringLiteral("SQLITE")) << raw;
        EXPECT_EQ(cs.Value(QStringLiteral("Port")), QStringLiteral("5")) << raw;
        // Laying an overlay over it keeps the value whole.
        const TQmConnectionString overlaid(
            TQuelmarkIni::ApplyConnectionStringOverlay(text, QStringLiteral("Port=;User ID=u")));
        EXPECT_EQ(overlaid.Value(QStringLiteral("Data Source")), value) << raw;
        EXPECT_FALSE(overlaid.Has(QStringLiteral("Port"))) << raw;
        EXPECT_EQ(overlaid.Value(QStringLiteral("User ID")), QStringLiteral("u")) << raw;
    }
}

TEST(QmConnectionString, PlainValuesStayUnquoted) {
    // Quotes are added only when a value needs them. An inner double quote is then doubled, so a"b
    // is written "a""b".
    EXPECT_EQ(
        TQmConnectionString::Entry(QStringLiteral("Data Source"), QStringLiteral("/srv/ucr.db")),
        QStringLiteral("Data Source=/srv/ucr.db"));
    EXPECT_EQ(TQmConnectionString::Entry(QStringLiteral("Data Source"), QStringLiteral("/a;b")),
              QStringLiteral("Data Source=\"/a;b\""));
    EXPECT_EQ(TQmConnectionString::Entry(QStringLiteral("Data Source"), QStringLiteral("a\"b")),
              QStringLiteral("Data Source=\"a\"\"b\""));
}

TEST(QmConnectionString, ValuesNoConnectionStringCanHoldAreRefused) {
    // Newline, carriage return, tab and NUL each make Entry throw an EQmError whose message says
    // the string cannot hold the value.
    for (const QString& value : {QStringLiteral("/tmp/a\nb"), QStringLiteral("/tmp/a\rb"),
                                 QStringLiteral("a\tb"), QString(QChar(0)) + QStringLiteral("x")}) {
        try {
            TQmConnectionString::Entry(QStringLiteral("Data Source"), value);
            ADD_FAILURE() << "accepted " << value.toStdString();
        } catch (const EQmError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("cannot hold")))
                << e.Message().toStdString();
        }
    }
}

TEST(QmConnectionString, PasswordsInQuotedValuesAreMaskedWhole) {
    // The quoted password holds ";" and "=", yet Value reads it whole and Masked replaces all of
    // it, quotes included, by ***.
    const TQmConnectionString cs(
        QStringLiteral("Provider=PostgreSQL;Password=\"se;cr=et\";User ID=u"));
    EXPECT_EQ(cs.Value(QStringLiteral("Password")), QStringLiteral("se;cr=et"));
    EXPECT_EQ(cs.Masked(), QStringLiteral("Provider=PostgreSQL;Password=***;User ID=u"));
}

}  // namespace
