// The one-line form of an error that ends the program.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "data_access/QmErrors.h"
#include "data_access/QmMessages.h"

namespace {

// Each case throws from a lambda and checks the single line QmErrorLine makes of it. A
// configuration error's searched paths follow "Searched:", joined by ", ". A database message's
// CR/LF breaks and the indentation after them become single spaces, and the trailing newline is
// dropped. A plain std::exception gives its what() text unchanged.
TEST(QmErrorLine, OneLineWithThePlacesSearched) {
    struct Case {
        const char* Name;
        std::function<void()> Throw;
        const char* Expected;
    };
    const Case cases[] = {
        {"configuration search",
         [] {
             throw EQmConfigFileError(QStringLiteral("Quelmark.ini not found."),
                                      {QStringLiteral("/srv/Quelmark.Cfg/Quelmark.ini"),
                                       QStringLiteral("/etc/Quelmark.Cfg/Quelmark.ini")});
         },
         "Quelmark.ini not found. Searched: /srv/Quelmark.Cfg/Quelmark.ini, "
         "/etc/Quelmark.Cfg/Quelmark.ini"},
        {"configuration error without a search",
         [] { throw EQmConfigFileError(QStringLiteral("Pelmorax.ini not found")); },
         "Pelmorax.ini not found"},
        {"lines joined",
         [] {
             throw EQmDatabaseError(
                 QStringLiteral("Cannot connect.\r\n  server closed\nthe connection\n"));
         },
         "Cannot connect. server closed the connection"},
        {"standard exception", [] { throw std::runtime_error("out of range"); }, "out of range"},
    };
    for (const Case& c : cases) {
        try {
            c.Throw();
            // Reached only when a lambda returns without throwing; the case name shows which one
            // did.
            FAIL() << c.Name;
        } catch (const std::exception& e) {
            // All four kinds are caught through std::exception, so QmErrorLine receives the same
            // base type in every case.
            EXPECT_EQ(QmErrorLine(e).toStdString(), c.Expected) << c.Name;
        }
    }
}

}  // namespace
