#pragma once

#include <QtGlobal>

// The mark of one pending command-line request (see Replies). Only a Replies implementation
// hands out a token that is not null; work started by hot key, menu or card carries a null
// token, so it can never answer a request that some other program left pending.
class RequestToken {
public:
    RequestToken() = default;
    bool isNull() const { return serial_ == 0; }
    bool operator==(const RequestToken&) const = default;

private:
    friend class Replies;
    explicit RequestToken(quint64 serial)
        : serial_(serial) {}
    quint64 serial_ = 0;
};
