#pragma once

// Indexes library items (recognised text, on-device titles) in the background.
// TODO(library): queueing and indexing replace this minimal form.
class LibraryIndexer {
public:
    static LibraryIndexer& shared();
    // Queues every item not indexed yet; returns at once.
    void backfill();

private:
    LibraryIndexer() = default;
};
