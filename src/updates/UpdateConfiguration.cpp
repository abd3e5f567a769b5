/*
 * Turns the build's preprocessor definitions into the settings of the update check; fromBuild()
 * leaves caFile empty.
 */
#include "updates/UpdateConfiguration.h"

UpdateConfiguration UpdateConfiguration::fromBuild() {
    UpdateConfiguration configuration;
    configuration.feedUrl = QStringLiteral(VISTREL_UPDATE_FEED_URL);
    configuration.publicKey = QStringLiteral(VISTREL_UPDATE_PUBLIC_KEY);
    configuration.currentVersion = QStringLiteral(VISTREL_VERSION);
    return configuration;
}

// Moves both ends inwards past blanks. A key of blanks alone makes start meet end and gives an
// empty string, which isConfigured() treats as no key.
QString UpdateConfiguration::trimmedKey() const {
    qsizetype start = 0;
    qsizetype end = publicKey.size();
    auto blank = [](QChar c) { return c == ' ' || c == '\t'; };
    while (start < end && blank(publicKey[start]))
        ++start;
    while (end > start && blank(publicKey[end - 1]))
        --end;
    return publicKey.mid(start, end - start);
}

QString UpdateConfiguration::updateDomain() {
    return QStringLiteral(VISTREL_UPDATE_DOMAIN);
}

QString UpdateConfiguration::buildNumber() {
    return QStringLiteral(VISTREL_BUILD_NUMBER);
}
