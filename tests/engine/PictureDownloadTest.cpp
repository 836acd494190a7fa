// The picture download against a small web server of the test's own on
// 127.0.0.1: pictures arrive whole on the thread that delivers, anything
// else fails with a reason, and nothing but http(s) is ever fetched.

#include "engine/PictureDownload.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/engine/TinyServer.h"

using namespace engine;

using testing_support::TinyServer;
using testing_support::ok;
using testing_support::pngBytes;

namespace {

// What a callback received and the thread it ran on. The done flag is separate because a failure
// also leaves the picture null.
struct Result {
    bool done = false;
    PicturePtr picture;
    std::string error;
    std::thread::id thread;
};

// Polls from the calling thread, since callbacks run only inside deliver(). The predicate is
// tested right after each delivery, so it sees what that round brought. Returns false once the
// time is up, which lets the caller fail instead of hanging.
bool deliverUntil(PictureDownload& d, const std::function<bool()>& pred, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        d.deliver();
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(PictureDownload, FetchesPicturesAndFailsEverythingElseWithAReason) {
    TinyServer server;
    const std::string png = pngBytes(8, 6);
    std::string huge = pngBytes(4, 4);
    // The header says 100000 x 100000: refused before anything is decoded.
    for (int k : {16, 20}) {
        // In a PNG the width starts at byte 16 and the height at byte 20, after the 8-byte
        // signature and the length and type of the first chunk. Both are big-endian: 00 01 86 A0
        // is 65536 + 34304 + 160 = 100000.
        huge[size_t(k)] = 0;
        huge[size_t(k) + 1] = 0x01;
        huge[size_t(k) + 2] = char(0x86);
        huge[size_t(k) + 3] = char(0xA0);
    }
    server.routes["/me.png"] = {ok("image/png", png), png};
    server.routes["/text"] = {ok("text/html", "<html>hello</html>"), "<html>hello</html>"};
    server.routes["/huge.png"] = {ok("image/png", huge), huge};
    server.routes["/big"] = {ok("image/png", std::string(200000, 'x')), std::string(200000, 'x')};
    // Its header gives no content length, so the limit can only be enforced by counting bytes as
    // they arrive.
    server.routes["/endless"] = {"HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close", "", true};
    server.routes["/silent"] = {"", "", false, true};
    server.routes["/to-file"] = {"HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0", ""};
    server.routes["/moved"] = {"HTTP/1.1 301 Moved\r\nLocation: /me.png\r\nContent-Length: 0", ""};
    server.start();

    PictureDownload::Limits limits;
    // 65536 bytes leave room for the small PNG but not for the 200000 bytes of /big. The
    // one-second timeout lets the silent route fail long before the 20 seconds the test waits.
    limits.maxBytes = 64 * 1024;
    limits.timeoutSeconds = 1;
    limits.connectSeconds = 1;
    PictureDownload d(limits);

    struct Case {
        std::string url;
        bool picture;
        const char* why;  // part of the failure reason
    };
    // The expected reasons are fragments, so the rest of the wording may change; "imeout" matches
    // with either a capital or a small t. An empty fragment is found in any string, so the
    // redirect to a file only has to fail with some reason.
    const Case cases[] = {
        {server.url("/me.png"), true, ""},
        {server.url("/moved"), true, ""},
        {server.url("/text"), false, "not a PNG or JPEG"},
        {server.url("/huge.png"), false, "100000x100000"},
        {server.url("/big"), false, "larger than"},
        {server.url("/endless"), false, "larger than"},
        {server.url("/silent"), false, "imeout"},
        {server.url("/nothing-here"), false, "HTTP 404"},
        {server.url("/to-file"), false, ""},
        {"file:///etc/passwd", false, "only http and https"},
        {"ftp://127.0.0.1/me.png", false, "only http and https"},
        {"", false, "only http and https"},
    };
    // Sized before the first start, because callbacks write through a reference into it by index
    // and the downloads may finish in any order.
    std::vector<Result> results(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        d.start(cases[i].url, [&results, i](PicturePtr p, const std::string& error) {
            results[i] = {true, std::move(p), error, std::this_thread::get_id()};
        });
    ASSERT_TRUE(deliverUntil(d, [&] {
        for (auto& r : results)
            if (!r.done) return false;
        return true;
    }, 20));
    EXPECT_EQ(d.pending(), 0u);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].url);
        const Result& r = results[i];
        EXPECT_EQ(r.thread, std::this_thread::get_id()) << "delivered on the thread that delivers";
        // A picture and a failure exclude each other. The assertion ends the test on a mismatch,
        // so the branch below can rely on the table's expectation.
        ASSERT_EQ(r.picture != nullptr, cases[i].picture) << r.error;
        if (r.picture) {
            EXPECT_EQ(r.picture->width, 8);
            EXPECT_EQ(r.picture->height, 6);
            // Checks the first and the very last pixel, so a picture that was cut short would not
            // pass.
            EXPECT_EQ(r.picture->at(0, 0)[0], 255);
            EXPECT_EQ(r.picture->at(7, 5)[2], 255);
            EXPECT_EQ(r.picture->at(7, 5)[3], 255);
        } else {
            EXPECT_FALSE(r.error.empty());
            EXPECT_NE(r.error.find(cases[i].why), std::string::npos) << r.error;
        }
    }
}

TEST(PictureDownload, NothingArrivesBeforeDeliverAndCancelledDownloadsNeverDo) {
    TinyServer server;
    const std::string png = pngBytes(2, 2);
    server.routes["/a.png"] = {ok("image/png", png), png};
    server.routes["/silent"] = {"", "", false, true};
    server.start();
    int calls = 0;
    {
        PictureDownload d;
        d.start(server.url("/a.png"), [&](PicturePtr, const std::string&) { ++calls; });
        // Gives the local transfer time to finish, so a count of 0 shows that the result is being
        // held back and not merely late.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(calls, 0) << "only deliver() runs callbacks";
        // A download counts as pending until its callback has been delivered, even if its bytes
        // are already here.
        EXPECT_EQ(d.pending(), 1u);
        ASSERT_TRUE(deliverUntil(d, [&] { return calls == 1; }, 5));

        const int slow = d.start(server.url("/silent"), [&](PicturePtr, const std::string&) { ++calls; });
        // Lets the transfer get under way, so this cancel hits a running download, while the next
        // one comes straight after its start.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        d.cancel(slow);
        const int queued = d.start(server.url("/a.png"), [&](PicturePtr, const std::string&) { ++calls; });
        d.cancel(queued);
        // Left running on purpose: the closing brace destroys the downloader while the server is
        // still silent, and that must neither hang nor run the callback.
        d.start(server.url("/silent"), [&](PicturePtr, const std::string&) { ++calls; });
    }  // going away with a transfer under way ends it
    // Only the first download was ever delivered. The counter outlives the downloader, so a
    // callback run during its destruction would show here too.
    EXPECT_EQ(calls, 1);
}

TEST(PictureDownload, OnlyWebAddressesAreAllowed) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://example.org/a.png", true}, {"http://127.0.0.1:8080/a", true}, {"HTTP://example.org", false},
        {"file:///etc/passwd", false},       {"http://", false},                 {"https:///x", false},
        {"gopher://x", false},               {"http://a b/", false},             {"data:image/png;base64,AA", false},
    };
    for (const Case& c : cases) EXPECT_EQ(PictureDownload::allowedAddress(c.url), c.allowed) << c.url;
}

TEST(PictureDownload, AStalledHostHoldsUpOnlyItsOwnPicturesAndTransfersStayBounded) {
    TinyServer server;
    const std::string png = pngBytes(3, 3);
    server.routes["/a.png"] = {ok("image/png", png), png};
    server.routes["/stalls"] = {"", "", false, true};
    server.start();
    PictureDownload::Limits limits;
    limits.workers = 3;
    limits.timeoutSeconds = 30;  // a stalled transfer stays under way for the whole test
    PictureDownload d(limits);
    int stalledDone = 0, pictures = 0;
    auto stalled = [&](PicturePtr, const std::string&) { ++stalledDone; };

    // Asked first, the stalled host does not keep the others waiting.
    d.start(server.url("/stalls"), stalled);
    for (int i = 0; i < 4; ++i)
        d.start(server.url("/a.png"), [&](PicturePtr p, const std::string&) { pictures += p != nullptr; });
    EXPECT_TRUE(deliverUntil(d, [&] { return pictures == 4; }, 10)) << "pictures wait behind a stalled host";
    EXPECT_EQ(stalledDone, 0);
    EXPECT_EQ(d.pending(), 1u);

    // More stalls than workers: never more than the limit run at once, the
    // rest wait their turn.
    for (int i = 0; i < 4; ++i) d.start(server.url("/stalls"), stalled);
    ASSERT_TRUE(deliverUntil(d, [&] { return d.running() == 3; }, 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(d.running(), 3u);
    EXPECT_EQ(d.pending(), 5u);
    EXPECT_EQ(stalledDone, 0);
}
