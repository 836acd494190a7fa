// Picture downloads in the browser: the browser's fetch, which runs beside
// the page without a thread of ours. Each finished body comes back to the
// main thread (ludo_fetched), is decoded there and waits for deliver(). A
// host that sends no CORS header, like a lost network, is a failed download.

#include <algorithm>
#include <map>

#include "engine/PageWeb.h"
#include "engine/PictureDownload.h"

namespace engine {

namespace {
// The downloads whose fetch is under way, by the fetch's own id.
struct Running {
    PictureDownload* owner;
    int job;
};
std::map<int, Running>& running() {
    static std::map<int, Running> r;
    return r;
}
int g_nextFetch = 1;
}  // namespace

PictureDownload::PictureDownload() : PictureDownload(Limits{}) {}

PictureDownload::PictureDownload(Limits limits) : limits_(limits) {}

PictureDownload::~PictureDownload() {
    for (auto it = running().begin(); it != running().end();) {
        if (it->second.owner == this) {
            web::fetchCancel(it->first);
            it = running().erase(it);
        } else {
            ++it;
        }
    }
}

int PictureDownload::start(const std::string& url, Done done) {
    Job job;
    job.id = nextId_++;
    job.url = url;
    job.done = std::move(done);
    if (!allowedAddress(url)) {
        job.error = "only http and https addresses are fetched";
        finished_.push_back(std::move(job));
        return job.id;
    }
    const int fetch = g_nextFetch++;
    running()[fetch] = {this, job.id};
    queue_.push_back(std::move(job));
    web::fetchStart(fetch, url, int(std::min<size_t>(limits_.maxBytes, 1u << 30)), int(limits_.timeoutSeconds * 1000));
    return nextId_ - 1;
}

void PictureDownload::cancel(int id) {
    std::erase_if(queue_, [id](const Job& j) { return j.id == id; });
    std::erase_if(finished_, [id](const Job& j) { return j.id == id; });
    for (auto it = running().begin(); it != running().end(); ++it)
        if (it->second.owner == this && it->second.job == id) {
            web::fetchCancel(it->first);
            running().erase(it);
            break;
        }
}

size_t PictureDownload::pending() const { return queue_.size() + finished_.size(); }

size_t PictureDownload::deliver() {
    std::deque<Job> ready;
    ready.swap(finished_);
    for (Job& j : ready)
        if (j.done) j.done(j.picture, j.error);
    return ready.size();
}

void PictureDownload::fetched(int id, const std::string& body, const std::string& error) {
    auto it = std::find_if(queue_.begin(), queue_.end(), [id](const Job& j) { return j.id == id; });
    if (it == queue_.end()) return;
    Job job = std::move(*it);
    queue_.erase(it);
    job.error = error;
    if (job.error.empty()) {
        job.picture = decode(body, limits_.maxSide, job.error);
        if (job.picture) job.picture->name = job.url.substr(job.url.find_last_of('/') + 1);
    }
    finished_.push_back(std::move(job));
}

// Never called here: the browser's fetch does the work of the desktop's worker.
void PictureDownload::work() {}
void PictureDownload::fetch(Job&) {}

}  // namespace engine

extern "C" void ludo_fetched(int fetchId, const unsigned char* body, int size, const char* error) {
    using namespace engine;
    auto it = running().find(fetchId);
    if (it == running().end()) return;
    const Running r = it->second;
    running().erase(it);
    r.owner->fetched(r.job, body ? std::string(reinterpret_cast<const char*>(body), size_t(size)) : std::string(),
                       error ? error : "");
}
