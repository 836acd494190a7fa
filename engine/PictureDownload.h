#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Picture.h"

namespace engine {

// Fetches pictures from web addresses on a few worker threads of its own
// (up to `workers` side by side, so one slow host holds up only its own
// pictures) and hands each result over on the thread that calls deliver()
// (the main thread, once a frame): a finished picture or a failure, never a
// half decoded one. Only http and https are fetched, redirects included; a
// body larger than maxBytes, a picture larger than maxSide pixels a side, or
// a transfer longer than timeoutSeconds fails. PNG and JPEG are read.
// The download library (libcurl) is loaded when the first picture is
// fetched, not at launch; without it every download fails with a reason.
class PictureDownload {
public:
    struct Limits {
        size_t maxBytes = 4 * 1024 * 1024;
        int maxSide = 2048;
        long timeoutSeconds = 20;
        long connectSeconds = 10;
        int workers = 4;  // transfers under way at once
    };
    // `picture` is null on failure; `error` then says why.
    using Done = std::function<void(PicturePtr picture, const std::string& error)>;

    PictureDownload();
    explicit PictureDownload(Limits limits);
    // Stops the transfer under way (within a second) and drops every
    // result not yet delivered.
    ~PictureDownload();
    PictureDownload(const PictureDownload&) = delete;
    PictureDownload& operator=(const PictureDownload&) = delete;

    // Queues `url`; `done` runs later from deliver(), exactly once, unless
    // the download is cancelled or this object goes first. An address that
    // is not http(s) fails at the next deliver() without any fetch.
    int start(const std::string& url, Done done);
    void cancel(int id);
    // Runs the callbacks of the downloads that have finished; returns how many.
    size_t deliver();
    // Queued, running or finished and not yet delivered.
    size_t pending() const;
    // Transfers under way at this moment.
    size_t running() const;

    // http:// or https:// followed by a host.
    static bool allowedAddress(const std::string& url);
    // Decodes a PNG or JPEG body, refusing pictures over `maxSide` a side.
    static PicturePtr decode(const std::string& body, int maxSide, std::string& error);
    // Loads the download library if it is not loaded yet; false (with the
    // reason) when it cannot be. The first fetch does this itself.
    static bool loadLibrary(std::string& error);
    // Whether the download library has been loaded in this process.
    static bool libraryLoaded();
    // The browser build: the browser's fetch of download `id` ended with
    // `body`, or `error` when it failed.
    void fetched(int id, const std::string& body, const std::string& error);

private:
    struct Job {
        int id = 0;
        std::string url;
        Done done;
        PicturePtr picture;
        std::string error;
    };
    Limits limits_;
    mutable std::mutex mu_;
    std::condition_variable wake_;
    std::deque<Job> queue_, finished_;
    std::set<int> running_;        // ids of the jobs on the workers
    std::set<int> cancelRunning_;  // of those, the ones cancelled
    int idle_ = 0;                 // workers waiting for a job
    int nextId_ = 1;
    std::atomic<bool> stop_{false};
    std::vector<std::thread> workers_;  // started as jobs come, up to limits_.workers
    void work();
    void fetch(Job& job);
};

}  // namespace engine
