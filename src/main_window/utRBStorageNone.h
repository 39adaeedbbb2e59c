// Settings storage of the report engine. The print preview and the report
// layouts read their remembered settings (window size, zoom and the like)
// through the active storage; TppCustomIniNone, the program's choice, keeps
// nothing, so every run starts from the defaults and writes no file.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// A store of settings by section and identifier.
class TppIniStorage {
public:
    virtual ~TppIniStorage() = default;

    virtual bool ReadBool(const QString& section, const QString& ident, bool defaultValue) = 0;
    virtual QDate ReadDate(const QString& section, const QString& ident,
                           const QDate& defaultValue) = 0;
    virtual QDateTime ReadDateTime(const QString& section, const QString& ident,
                                   const QDateTime& defaultValue) = 0;
    virtual double ReadFloat(const QString& section, const QString& ident, double defaultValue) = 0;
    virtual int ReadInteger(const QString& section, const QString& ident, int defaultValue) = 0;
    virtual QString ReadString(const QString& section, const QString& ident,
                               const QString& defaultValue) = 0;
    virtual QTime ReadTime(const QString& section, const QString& ident,
                           const QTime& defaultValue) = 0;

    virtual void WriteBool(const QString& section, const QString& ident, bool value) = 0;
    virtual void WriteDate(const QString& section, const QString& ident, const QDate& value) = 0;
    virtual void WriteDateTime(const QString& section, const QString& ident,
                               const QDateTime& value) = 0;
    virtual void WriteFloat(const QString& section, const QString& ident, double value) = 0;
    virtual void WriteInteger(const QString& section, const QString& ident, int value) = 0;
    virtual void WriteString(const QString& section, const QString& ident,
                             const QString& value) = 0;
    virtual void WriteTime(const QString& section, const QString& ident, const QTime& value) = 0;
    virtual void EraseSection(const QString& section) = 0;
};

// Keeps nothing: every read returns its default, every write and erase does
// nothing. Stateless; usable from any thread.
class TppCustomIniNone final : public TppIniStorage {
public:
    static QString ClassDescription() { return QStringLiteral("None"); }
    static QString DefaultStorageName() { return QString(); }

    bool ReadBool(const QString&, const QString&, bool defaultValue) override {
        return defaultValue;
    }
    QDate ReadDate(const QString&, const QString&, const QDate& defaultValue) override {
        return defaultValue;
    }
    QDateTime ReadDateTime(const QString&, const QString&, const QDateTime& defaultValue) override {
        return defaultValue;
    }
    double ReadFloat(const QString&, const QString&, double defaultValue) override {
        return defaultValue;
    }
    int ReadInteger(const QString&, const QString&, int defaultValue) override {
        return defaultValue;
    }
    QString ReadString(const QString&, const QString&, const QString& defaultValue) override {
        return defaultValue;
    }
    QTime ReadTime(const QString&, const QString&, const QTime& defaultValue) override {
        return defaultValue;
    }

    void WriteBool(const QString&, const QString&, bool) override {}
    void WriteDate(const QString&, const QString&, const QDate&) override {}
    void WriteDateTime(const QString&, const QString&, const QDateTime&) override {}
    void WriteFloat(const QString&, const QString&, double) override {}
    void WriteInteger(const QString&, const QString&, int) override {}
    void WriteString(const QString&, const QString&, const QString&) override {}
    void WriteTime(const QString&, const QString&, const QTime&) override {}
    void EraseSection(const QString&) override {}
};

// The report engine's active settings storage: a TppCustomIniNone that
// lives for the whole program.
TppIniStorage& ppActiveIniStorage();
