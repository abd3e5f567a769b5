#include "util/EncodedPng.h"

#include <QPromise>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using Bytes = std::optional<QByteArray>;

// What each destination's continuation saw, in the order they ran.
struct Destinations {
    QList<Bytes> seen;
    void attach(const EncodedPng& png, int count) {
        for (int i = 0; i < count; ++i)
            png.future().then(QtFuture::Launch::Sync, [this](const Bytes& b) { seen << b; });
    }
};

} // namespace

// Every destination gets the bytes, whether it asked before or after the encoding ended;
// an encoding that failed or was cancelled gives each of them none, never a failed future.
TEST(EncodedPng, EveryDestinationGetsTheOneEncoding) {
    const struct {
        const char* name;
        std::function<void(QPromise<Bytes>&)> end;
        Bytes expected;
    } cases[] = {
        {"bytes", [](QPromise<Bytes>& p) { p.addResult(Bytes(QByteArray("png"))); }, "png"},
        {"encoder gave none", [](QPromise<Bytes>& p) { p.addResult(Bytes()); }, std::nullopt},
        {"failed",
         [](QPromise<Bytes>& p) {
             p.setException(std::make_exception_ptr(std::runtime_error("no memory")));
         },
         std::nullopt},
        {"cancelled", [](QPromise<Bytes>& p) { p.future().cancel(); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QPromise<Bytes> encoding;
        encoding.start();
        const EncodedPng png(encoding.future());
        Destinations early;
        early.attach(png, 3); // library, clipboard, save
        EXPECT_TRUE(early.seen.isEmpty());
        c.end(encoding);
        encoding.finish();
        EXPECT_EQ(early.seen, QList<Bytes>(3, c.expected));

        Destinations late;
        late.attach(png, 1);
        EXPECT_EQ(late.seen, QList<Bytes>({c.expected}));
    }
    Destinations none;
    none.attach(EncodedPng(), 2);
    EXPECT_EQ(none.seen, QList<Bytes>(2, std::nullopt));
}
