#pragma once

#include <QString>

// The file an encoder writes: a new, exclusively created file beside `destination` that
// replaces it only on commit(). Until then an existing file at `destination` stays as it
// was, and a failed or abandoned write leaves nothing behind.
class OutputFile {
public:
    explicit OutputFile(const QString& destination); // throws MediaError
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const QString& temporaryPath() const { return temporary_; }
    // Renames the finished file over the destination. Throws MediaError.
    void commit();

private:
    QString destination_;
    QString temporary_;
    bool committed_ = false;
};
