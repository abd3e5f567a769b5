#pragma once

#include <QString>

// How this build checks for updates: the feed address and the Ed25519 public key its feed
// is signed with, both set when the build is configured. Updates are on only when both
// are present.
struct UpdateConfiguration {
    QString feedUrl;   // taken as it is, untrimmed
    QString publicKey; // base64; spaces and tabs around it are ignored
    QString currentVersion;
    QString caFile; // certificate authorities to trust instead of the system's (tests)

    // What the build was configured with.
    static UpdateConfiguration fromBuild();

    bool isConfigured() const { return !feedUrl.isEmpty() && !trimmedKey().isEmpty(); }
    // The key without leading and trailing spaces and tabs; line breaks are kept.
    QString trimmedKey() const;

    // The maker's update site, named when update checks are off.
    static QString updateDomain();
    // The build number of this build; empty when the build named none.
    static QString buildNumber();
};
