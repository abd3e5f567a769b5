#pragma once

#include <QString>

// The library store: owner of the library folder and its index. Created at launch so that
// the library folder exists from the start.
// TODO(library): the index, items, retention and adding captures replace this minimal form.
class HistoryStore {
public:
    static HistoryStore& shared();
    // $XDG_DATA_HOME/Vistrel/History, private to the user.
    QString directory() const { return directory_; }

private:
    HistoryStore();
    QString directory_;
};
