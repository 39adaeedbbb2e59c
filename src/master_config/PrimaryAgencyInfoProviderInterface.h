// IPrimaryAgencyInfoProvider: the name and logo of the user's primary
// agency, for units that print them without knowing where they are kept.
#pragma once

#include <QByteArray>
#include <QString>

class IPrimaryAgencyInfoProvider {
public:
    virtual ~IPrimaryAgencyInfoProvider() = default;

    // The primary agency's logo as JPEG bytes; empty when it has none.
    virtual QByteArray GetLogoAsJpeg() = 0;
    // The primary agency's name; "XXXX" when it cannot be read.
    virtual QString GetAgencyName() = 0;
};
