#pragma once

#include <QString>
#include <QTemporaryDir>

// Points HOME and the XDG folders of this process at a fresh temporary folder, so that
// tests never read or write a real user's files. Call before any QApplication exists.
class TestEnvironment {
public:
    TestEnvironment();
    QString root() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};
