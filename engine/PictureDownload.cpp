// Picture downloads on the desktop: libcurl on one worker thread, the
// results queued for the main thread (decoded as in PictureDecode.cpp).

#include "engine/PictureDownload.h"

#include <SDL.h>
#include <SDL_image.h>
#include <curl/curl.h>

#include <cstring>
#include <mutex>

#include "engine/Log.h"

namespace engine {

namespace {

void initLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    });
}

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
    return (t->stop->load() || t->cancelled()) ? 1 : 0;
}

}  // namespace

PictureDownload::PictureDownload() : PictureDownload(Limits{}) {}

PictureDownload::PictureDownload(Limits limits) : limits_(limits) {
    initLibraries();
    worker_ = std::thread([this] { work(); });
}

PictureDownload::~PictureDownload() {
    {
        std::lock_guard<std::mutex> lock(mu_);
        stop_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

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
        wake_.notify_one();
    }
    return nextId_ - 1;
}

void PictureDownload::cancel(int id) {
    std::lock_guard<std::mutex> lock(mu_);
    std::erase_if(queue_, [id](const Job& j) { return j.id == id; });
    std::erase_if(finished_, [id](const Job& j) { return j.id == id; });
    if (running_ == id) cancelRunning_ = id;
}

size_t PictureDownload::pending() const {
    std::lock_guard<std::mutex> lock(mu_);
    return queue_.size() + finished_.size() + (running_ ? 1 : 0);
}

size_t PictureDownload::deliver() {
    std::deque<Job> ready;
    {
        std::lock_guard<std::mutex> lock(mu_);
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
            if (stop_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            running_ = job.id;
        }
        fetch(job);
        std::lock_guard<std::mutex> lock(mu_);
        if (cancelRunning_ != job.id && !stop_) finished_.push_back(std::move(job));
        running_ = 0;
        cancelRunning_ = 0;
    }
}

void PictureDownload::fetch(Job& job) {
    CURL* curl = curl_easy_init();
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
        return cancelRunning_ == id;
    };
    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits_.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits_.connectSeconds);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits_.maxBytes));
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "ludo-picture/1");
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (t.tooBig || rc == CURLE_FILESIZE_EXCEEDED) {
        job.error = "the picture is larger than " + std::to_string(limits_.maxBytes) + " bytes";
        return;
    }
    if (rc == CURLE_HTTP_RETURNED_ERROR) {
        job.error = "the server answered HTTP " + std::to_string(status);
        return;
    }
    if (rc != CURLE_OK) {
        job.error = curl_easy_strerror(rc);
        return;
    }
    job.picture = decode(t.body, limits_.maxSide, job.error);
    if (job.picture) job.picture->name = job.url.substr(job.url.find_last_of('/') + 1);
}

}  // namespace engine
