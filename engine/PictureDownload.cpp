// Picture downloads on the desktop: libcurl (loaded at the first fetch) on a
// few worker threads, the results queued for the main thread (decoded as in
// PictureDecode.cpp).

#include "engine/PictureDownload.h"

#include <SDL.h>
#include <SDL_image.h>
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstring>
#include <mutex>

#include "engine/Log.h"

namespace engine {

namespace {

// The few calls of libcurl the downloads make, found in the library once it
// is loaded. The game does not link it: a launch that fetches no picture
// never loads it, nor the network and security libraries it brings.
struct Curl {
    CURLcode (*global_init)(long) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    // Written, like `error`, before `tried` is set, so a thread that sees `tried` true can read
    // both without a lock.
    bool ready = false;
    std::string error;  // why it could not be loaded
    // Loading runs on a worker; its log line is written on the thread
    // that delivers, once.
    std::atomic<bool> tried{false}, reported{false};
};

Curl& curl() {
    static Curl c;
    return c;
}

// Looks up one function and stores it with the type of the pointer it fills; false when the
// library lacks it.
template <typename F>
bool symbol(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

// The first caller loads while any others wait in call_once. The outcome is final: after a
// failure, later calls return at once with `ready` still false.
void loadCurl() {
    static std::once_flag once;
    std::call_once(once, [] {
        Curl& c = curl();
        void* lib = nullptr;
        for (const char* name : {"libcurl.so.4", "libcurl.so"})
            if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))) break;
        if (!lib) {
            const char* why = dlerror();
            c.error = std::string("the download library is missing (") + (why ? why : "libcurl.so.4") + ")";
            c.tried = true;
            return;
        }
        const bool all = symbol(lib, "curl_global_init", c.global_init) && symbol(lib, "curl_easy_init", c.easy_init) &&
                         symbol(lib, "curl_easy_setopt", c.easy_setopt) &&
                         symbol(lib, "curl_easy_perform", c.easy_perform) &&
                         symbol(lib, "curl_easy_getinfo", c.easy_getinfo) &&
                         symbol(lib, "curl_easy_cleanup", c.easy_cleanup) &&
                         symbol(lib, "curl_easy_strerror", c.easy_strerror);
        // The order of the test matters: global_init is called only when every symbol was found.
        if (!all || c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            c.error = "the download library could not start";
            c.tried = true;
            return;
        }
        c.ready = true;
        // Done inside the once, so the image loaders are set up by a single thread before any
        // worker gets as far as decode().
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
        c.tried = true;
    });
}

void reportCurl() {
    Curl& c = curl();
    // Before loading has been tried this returns without touching `reported`, so a later deliver()
    // can still log. The exchange lets just one caller through.
    if (!c.tried || c.reported.exchange(true)) return;
    if (c.ready)
        Log::info("Picture downloads: the download library is loaded");
    else
        Log::error("Picture downloads: " + c.error + "; no picture is fetched");
}

// What the two callbacks below share with fetch() during one transfer. It lives on fetch()'s
// stack, and `stop` points at the downloader's own flag.
struct Transfer {
    std::string body;
    size_t maxBytes = 0;
    bool tooBig = false;
    const std::atomic<bool>* stop = nullptr;
    std::function<bool()> cancelled;
};

size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    // Checked before appending, so the body never grows past the limit: with a limit of 1000 and
    // 900 held, a chunk of 200 is refused whole. The flag tells fetch() why the transfer broke
    // off.
    if (t->body.size() + n > t->maxBytes) {
        t->tooBig = true;
        return 0;  // ends the transfer
    }
    t->body.append(data, n);
    return n;
}

// Called about once a second even while nothing arrives: the way out of a
// transfer that is cancelled or whose owner is going.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // Any value but 0 makes libcurl abort the transfer.
    return (t->stop->load() || t->cancelled()) ? 1 : 0;
}

}  // namespace

PictureDownload::PictureDownload() : PictureDownload(Limits{}) {}

PictureDownload::PictureDownload(Limits limits) : limits_(limits) {
    // With no worker allowed, start() would queue jobs that nobody takes.
    if (limits_.workers < 1) limits_.workers = 1;
}

// Jobs not yet delivered are dropped and their callbacks do not run. The flag is set under the
// lock so that a worker about to wait cannot miss it. The joins come after the lock is let go,
// because workers need it to finish; a running transfer leaves through onProgress().
PictureDownload::~PictureDownload() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& w : workers_)
        if (w.joinable()) w.join();
}

bool PictureDownload::loadLibrary(std::string& error) {
    loadCurl();
    if (!curl().ready) error = curl().error;
    return curl().ready;
}

bool PictureDownload::libraryLoaded() {
    // Asked without loading it: dlopen with RTLD_NOLOAD only looks.
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
    if (!lib) lib = dlopen("libcurl.so", RTLD_NOW | RTLD_NOLOAD);
    // A successful look also takes a reference on the library, given back here.
    if (lib) dlclose(lib);
    return lib != nullptr;
}

// Returns the id that cancel() takes. A refused address still gets one and goes through
// `finished_`, so its error arrives from deliver() like any other result and `done` is not called
// from inside start().
int PictureDownload::start(const std::string& url, Done done) {
    std::lock_guard<std::mutex> lock(mu_);
    Job job;
    job.id = nextId_++;
    job.url = url;
    job.done = std::move(done);
    if (!allowedAddress(url)) {
        job.error = "only http and https addresses are fetched";
        finished_.push_back(std::move(job));
    } else {
        queue_.push_back(std::move(job));
        // A worker more while the queue is longer than the idle workers can
        // take, up to the limit.
        if (int(queue_.size()) > idle_ && int(workers_.size()) < limits_.workers) {
            // Without this, a second start() before the new worker wakes would misjudge the need.
            // With it, the second call finds a queue of 2 against 1 idle and adds another worker
            // if the limit allows.
            ++idle_;  // counted idle until it takes its first job
            workers_.emplace_back([this] { work(); });
        }
        wake_.notify_one();
    }
    return nextId_ - 1;
}

// A queued or finished job is removed on the spot. A running one is only marked: onProgress() sees
// the mark and ends the transfer, and work() then drops the result. An unknown id changes nothing.
void PictureDownload::cancel(int id) {
    std::lock_guard<std::mutex> lock(mu_);
    std::erase_if(queue_, [id](const Job& j) { return j.id == id; });
    std::erase_if(finished_, [id](const Job& j) { return j.id == id; });
    if (running_.count(id)) cancelRunning_.insert(id);
}

// Includes results that wait for deliver(), so it reaches 0 only when nothing is left to fetch or
// hand over.
size_t PictureDownload::pending() const {
    std::lock_guard<std::mutex> lock(mu_);
    return queue_.size() + finished_.size() + running_.size();
}

size_t PictureDownload::running() const {
    std::lock_guard<std::mutex> lock(mu_);
    return running_.size();
}

size_t PictureDownload::deliver() {
    reportCurl();
    std::deque<Job> ready;
    {
        std::lock_guard<std::mutex> lock(mu_);
        // Taking the whole batch out lets the callbacks run without the lock, so they may call
        // start() or cancel(), which lock it themselves. Results that finish meanwhile wait for
        // the next call.
        ready.swap(finished_);
    }
    for (Job& j : ready)
        if (j.done) j.done(j.picture, j.error);
    return ready.size();
}

void PictureDownload::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mu_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            // Tested before the queue is used, so stopping wins over work still waiting.
            if (stop_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            // Under the same lock as the removal from the queue, so cancel() finds the job in one
            // place or the other.
            running_.insert(job.id);
            --idle_;
        }
        // Runs unlocked: it can take many seconds, and the cancel check inside it takes the lock
        // itself.
        fetch(job);
        std::lock_guard<std::mutex> lock(mu_);
        // Moving the job to `finished_` and clearing its running entry happen under one lock, so
        // pending() does not count it twice or miss it.
        if (!cancelRunning_.count(job.id) && !stop_) finished_.push_back(std::move(job));
        running_.erase(job.id);
        cancelRunning_.erase(job.id);
        ++idle_;
    }
}

// Leaves either a picture or an error text in the job; it does not touch the queues.
void PictureDownload::fetch(Job& job) {
    if (!loadLibrary(job.error)) return;
    const Curl& lib = engine::curl();
    CURL* curl = lib.easy_init();
    if (!curl) {
        job.error = "the download library could not start";
        return;
    }
    Transfer t;
    t.maxBytes = limits_.maxBytes;
    t.stop = &stop_;
    const int id = job.id;
    t.cancelled = [this, id] {
        std::lock_guard<std::mutex> lock(mu_);
        return cancelRunning_.count(id) > 0;
    };
    lib.easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    // allowedAddress() saw only the first address; these two options hold redirects to the same
    // schemes.
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    // Keeps libcurl from using signals for its timeouts, which is unsuitable with several threads.
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    lib.easy_setopt(curl, CURLOPT_TIMEOUT, limits_.timeoutSeconds);
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits_.connectSeconds);
    // Refuses early when the server states a size over the limit; onBody() covers bodies whose
    // size is not announced.
    lib.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits_.maxBytes));
    // Turns a status of 400 or more into an error, so an error page is not handed to the decoder.
    lib.easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBody);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    // Progress calls are off by default, and without them neither cancelling nor stopping would
    // end a transfer.
    lib.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    lib.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
    lib.easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    lib.easy_setopt(curl, CURLOPT_USERAGENT, "ludo-picture/1");
    const CURLcode rc = lib.easy_perform(curl);
    long status = 0;
    // Read before the cleanup, which destroys the handle.
    lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    lib.easy_cleanup(curl);
    // Tested first, because a transfer ended by onBody() comes back as a general write error that
    // says nothing of the size.
    if (t.tooBig || rc == CURLE_FILESIZE_EXCEEDED) {
        job.error = "the picture is larger than " + std::to_string(limits_.maxBytes) + " bytes";
        return;
    }
    if (rc == CURLE_HTTP_RETURNED_ERROR) {
        job.error = "the server answered HTTP " + std::to_string(status);
        return;
    }
    if (rc != CURLE_OK) {
        job.error = lib.easy_strerror(rc);
        return;
    }
    job.picture = decode(t.body, limits_.maxSide, job.error);
    // The name is whatever follows the last slash, query included: an address ending in
    // "/a/cat.png?s=2" gives "cat.png?s=2", and one ending in a slash gives an empty name.
    if (job.picture) job.picture->name = job.url.substr(job.url.find_last_of('/') + 1);
}

}  // namespace engine
