#pragma once

// Update checks: on only when the build names an update feed and its public key.
// TODO(updates): the signed feed check replaces this minimal form.
class Updater {
public:
    static Updater& shared();
    // Fixed at creation: the feed address and the public key are both non-empty.
    bool isConfigured() const { return configured_; }
    bool hasController() const { return started_; }
    // Starts automatic update checks.
    void startController();

private:
    Updater();
    bool configured_ = false;
    bool started_ = false;
};
