/*
 * Reads and writes settings through two layers: stored values, in a QSettings file or a map, and
 * registered fallbacks. A null settings_ selects the map. Every setter ends in store, which writes
 * at once and then emits changed; every typed getter starts from raw, which prefers the stored
 * value, and converts the result. One recursive mutex guards both layers, because the locked
 * methods call each other.
 */
#include "core/Defaults.h"

#include "core/AppPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <functional>

Defaults::Defaults(const QString& filePath) {
    open(filePath);
}

Defaults::Defaults(InMemory) {}

std::unique_ptr<Defaults> Defaults::inMemory() {
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<Defaults>(new Defaults(InMemory{}));
}

void Defaults::open(const QString& filePath) {
    QMutexLocker lock(&mutex_);
    // The settings may name private folders and choices: the folder is the user's alone
    // (0700) and the file too (0600, after every write).
    AppPaths::ensurePrivateFolder(QFileInfo(filePath).absolutePath());
    settings_ = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    // Registered values go too, so registerDefaults must be called again after a reload.
    registered_.clear();
}

void Defaults::reload() {
    QMutexLocker lock(&mutex_);
    // open locks the mutex a second time here, which only a recursive one allows. In memory, the
    // stored values stay, as file contents would.
    if (settings_)
        open(settings_->fileName());
    else
        registered_.clear();
}

namespace {
// Writes the file and keeps it the user's alone (0600).
void syncPrivately(QSettings& settings) {
    // Sync comes first: it may create the file, and the permissions can only be set on a file that
    // exists.
    settings.sync();
    QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
} // namespace

QString Defaults::fileName() const {
    QMutexLocker lock(&mutex_);
    return settings_ ? settings_->fileName() : QString();
}

void Defaults::sync() {
    QMutexLocker lock(&mutex_);
    if (settings_)
        syncPrivately(*settings_);
}

void Defaults::registerDefaults(const QVariantMap& values) {
    QMutexLocker lock(&mutex_);
    // A key registered again takes the newer value. No changed signal is sent, even though what
    // readers get may differ.
    for (auto it = values.begin(); it != values.end(); ++it)
        registered_.insert(it.key(), it.value());
}

bool Defaults::contains(const QString& key) const {
    QMutexLocker lock(&mutex_);
    return settings_ ? settings_->contains(key) : memory_.contains(key);
}

bool Defaults::hasValue(const QString& key) const {
    return raw(key).has_value();
}

void Defaults::remove(const QString& key) {
    {
        QMutexLocker lock(&mutex_);
        if (settings_) {
            settings_->remove(key);
            syncPrivately(*settings_);
        } else {
            memory_.remove(key);
        }
    }
    // Emitted after the inner block has released the lock, so that slots never run under it.
    // Readers now get the registered value, if there is one. The signal is sent even when the key
    // was not stored.
    Q_EMIT changed(key);
}

std::optional<QVariant> Defaults::raw(const QString& key) const {
    // Held across both steps, so that no other thread can remove the key between the test and the
    // read.
    QMutexLocker lock(&mutex_);
    if (contains(key))
        return settings_ ? settings_->value(key) : memory_.value(key);
    return registeredValue(key);
}

std::optional<QVariant> Defaults::registeredValue(const QString& key) const {
    QMutexLocker lock(&mutex_);
    const auto it = registered_.find(key);
    if (it == registered_.end())
        return std::nullopt;
    return it.value();
}

void Defaults::store(const QString& key, const QVariant& value) {
    {
        QMutexLocker lock(&mutex_);
        if (settings_) {
            settings_->setValue(key, value);
            // Written on every change, so each setter costs a file write but leaves nothing
            // pending.
            syncPrivately(*settings_);
        } else {
            memory_.insert(key, value);
        }
    }
    Q_EMIT changed(key);
}

namespace {

// The stored value when it reads as its type, else the registered one: a value edited by
// hand or damaged reads as the key's default, never as 0 or false.
template <typename Parse>
auto parsedOrRegistered(const std::optional<QVariant>& value,
                        const std::function<std::optional<QVariant>()>& registered, Parse parse)
    -> decltype(parse(QVariant())) {
    if (!value)
        return std::nullopt;
    // With 5 registered for an integer key, a stored "abc" fails to parse and 5 is returned. The
    // damaged text stays in the settings until it is set or removed.
    if (auto parsed = parse(*value))
        return parsed;
    // Looked up through a callable, so the second search happens only after a failed parse.
    if (const auto fallback = registered())
        return parse(*fallback);
    return std::nullopt;
}

std::optional<bool> parseBool(const QVariant& value) {
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Values read back from an INI file arrive as text, hence the accepted spellings.
    const QString s = value.toString().trimmed().toLower();
    if (s == "true" || s == "1" || s == "yes")
        return true;
    // An empty text is a valid false and does not fall back to the registered value; "2" or
    // "maybe" does.
    if (s == "false" || s == "0" || s == "no" || s.isEmpty())
        return false;
    return std::nullopt;
}

std::optional<qint64> parseInteger(const QVariant& value) {
    bool ok = false;
    const qint64 i = value.toString().trimmed().toLongLong(&ok);
    if (ok)
        return i;
    // Accepts fractions and exponents: "3.7" gives 3 and "-3.7" gives -3, as the cast drops the
    // fraction, and "1e3" gives 1000.
    const double d = value.toString().trimmed().toDouble(&ok);
    // The bounds lie just inside the qint64 range; casting a double beyond it would be undefined.
    if (ok && std::isfinite(d) && d >= -9.2e18 && d <= 9.2e18)
        return static_cast<qint64>(d);
    // Reached by a real bool, whose text "true" is no number. The same word stored as text gives
    // none.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    return std::nullopt;
}

std::optional<double> parseDouble(const QVariant& value) {
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    if (ok && std::isfinite(d))
        return d;
    return std::nullopt;
}

} // namespace

std::optional<bool> Defaults::optionalBool(const QString& key) const {
    return parsedOrRegistered(
        raw(key), [&] { return registeredValue(key); }, parseBool);
}

bool Defaults::boolValue(const QString& key) const {
    return optionalBool(key).value_or(false);
}

std::optional<qint64> Defaults::optionalInteger(const QString& key) const {
    return parsedOrRegistered(
        raw(key), [&] { return registeredValue(key); }, parseInteger);
}

qint64 Defaults::integer(const QString& key) const {
    return optionalInteger(key).value_or(0);
}

std::optional<double> Defaults::optionalDouble(const QString& key) const {
    return parsedOrRegistered(
        raw(key), [&] { return registeredValue(key); }, parseDouble);
}

double Defaults::doubleValue(const QString& key) const {
    return optionalDouble(key).value_or(0);
}

std::optional<QString> Defaults::optionalString(const QString& key) const {
    auto v = raw(key);
    if (!v)
        return std::nullopt;
    // QSettings reads an unquoted INI value with commas as a list, which has no single text form.
    if (v->typeId() == QMetaType::QStringList)
        return std::nullopt;
    return v->toString();
}

QString Defaults::string(const QString& key) const {
    return optionalString(key).value_or(QString());
}

std::optional<QStringList> Defaults::stringList(const QString& key) const {
    auto v = raw(key);
    if (!v)
        return std::nullopt;
    // A list registered as such, or typed by hand with commas, is taken as it is; setStringList's
    // own form is the JSON below.
    if (v->typeId() == QMetaType::QStringList)
        return v->toStringList();
    const QJsonDocument doc = QJsonDocument::fromJson(v->toString().toUtf8());
    if (!doc.isArray())
        return std::nullopt;
    QStringList out;
    // Items that are not strings are dropped: ["a", 1, "b"] gives a and b. An empty array gives an
    // empty list, not none.
    for (const auto& item : doc.array())
        if (item.isString())
            out << item.toString();
    return out;
}

std::optional<QByteArray> Defaults::data(const QString& key) const {
    auto v = raw(key);
    if (!v)
        return std::nullopt;
    if (v->typeId() == QMetaType::QByteArray)
        return v->toByteArray();
    return v->toString().toUtf8();
}

void Defaults::setBool(const QString& key, bool value) {
    store(key, value);
}
void Defaults::setInteger(const QString& key, qint64 value) {
    store(key, value);
}
void Defaults::setDouble(const QString& key, double value) {
    // A refused value leaves the old one in place and sends no signal.
    if (std::isfinite(value))
        store(key, value);
}
void Defaults::setString(const QString& key, const QString& value) {
    store(key, value);
}
void Defaults::setStringList(const QString& key, const QStringList& value) {
    store(key,
          QString::fromUtf8(
              QJsonDocument(QJsonArray::fromStringList(value)).toJson(QJsonDocument::Compact)));
}
void Defaults::setData(const QString& key, const QByteArray& value) {
    store(key, value);
}
