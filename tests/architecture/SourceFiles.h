#pragma once

#include <QDir>
#include <QDirIterator>
#include <QStringList>

// The sources the architecture tests read: src/ of this checkout.
inline QDir sourceDir() {
    return QDir(QStringLiteral(VISTREL_SOURCE_DIR "/src"));
}

// Every .h and .cpp of src/, named relative to it.
inline QStringList sourceFiles() {
    const QDir src = sourceDir();
    QStringList files;
    QDirIterator it(src.path(), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << src.relativeFilePath(it.next());
    return files;
}
