#pragma once

#include <QHash>
#include <QObject>
#include <QRecursiveMutex>
#include <QSettings>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

// The user defaults: a QSettings INI file at $XDG_CONFIG_HOME/Vistrel/Vistrel.conf plus an
// in-memory layer of registered defaults. Registering never writes; a stored value always
// wins over a registered one. INI files lose types, so every value is written and read
// with an explicit type, and an absent key is told apart from an empty one.
// Thread-safe: workers may read settings.
//
// The shell builds the one instance over the user's file and hands it in; tests build their
// own, over a file of their choosing or held in memory only, and hand it to what they test.
class Defaults : public QObject {
    Q_OBJECT
public:
    // Defaults stored in the INI file at `filePath` (its folder is made private).
    explicit Defaults(const QString& filePath);
    // Defaults held in memory only: nothing is read from or written to disk.
    static std::unique_ptr<Defaults> inMemory();

    // Registered fallbacks; merged with earlier registrations, never written to disk.
    void registerDefaults(const QVariantMap& values);

    bool contains(const QString& key) const; // stored by the user (not just registered)
    bool hasValue(const QString& key) const; // stored or registered
    void remove(const QString& key);

    bool boolValue(const QString& key) const;     // absent: false
    qint64 integer(const QString& key) const;     // absent or not a number: 0
    double doubleValue(const QString& key) const; // absent or not finite: 0
    QString string(const QString& key) const;     // absent: ""
    std::optional<QString> optionalString(const QString& key) const;
    std::optional<qint64> optionalInteger(const QString& key) const;
    std::optional<double> optionalDouble(const QString& key) const;
    std::optional<bool> optionalBool(const QString& key) const;
    // Lists are stored as JSON text, so that an empty list survives the INI file.
    std::optional<QStringList> stringList(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setDouble(const QString& key, double value); // non-finite values are not stored
    void setString(const QString& key, const QString& value);
    void setStringList(const QString& key, const QStringList& value);
    void setData(const QString& key, const QByteArray& value);

    QString fileName() const; // empty when held in memory
    void sync();

    // Drops what is held (file contents stay) and rereads the file, as a new process would.
    void reload();

Q_SIGNALS:
    void changed(const QString& key);

private:
    struct InMemory {};
    explicit Defaults(InMemory);
    void open(const QString& filePath);
    std::optional<QVariant> raw(const QString& key) const;
    // The value registered for `key`, whatever the settings file holds.
    std::optional<QVariant> registeredValue(const QString& key) const;
    void store(const QString& key, const QVariant& value);

    mutable QRecursiveMutex mutex_;
    std::unique_ptr<QSettings> settings_; // none when held in memory
    QVariantMap memory_;                  // the stored values when held in memory
    QVariantMap registered_;
};
