// Picture downloads in the browser: the browser's fetch, which runs beside
// the page without a thread of ours, up to the limit of transfers at once.
// Each finished body comes back to the main thread (ludo_fetched), is
// decoded there and waits for deliver(). A host that sends no CORS header,
// like a lost network, is a failed download.

#include <algorithm>
#include <map>

#include "engine/PageWeb.h"
#include "engine/PictureDownload.h"

namespace engine {

namespace {
// The transfers under way, by the browser fetch's own id.
struct Flight {
    PictureDownload* owner;
    int job;
};
std::map<int, Flight>& flights() {
    static std::map<int, Flight> f;
    return f;
}
int g_nextFetch = 1;
}  // namespace

PictureDownload::PictureDownload() : PictureDownload(Limits{}) {}

PictureDownload::PictureDownload(Limits limits) : limits_(limits) {}

PictureDownload::~PictureDownload() {
    for (auto it = flights().begin(); it != flights().end();) {
        if (it->second.owner == this) {
            web::fetchCancel(it->first);
            it = flights().erase(it);
        } else {
            ++it;
        }
    }
}

// The browser does the fetching: nothing to load.
bool PictureDownload::loadLibrary(std::string&) { return true; }
bool PictureDownload::libraryLoaded() { return true; }

int PictureDownload::start(const std::string& url, Done done) {
    Job job;
    job.id = nextId_++;
    job.url = url;
    job.done = std::move(done);
    if (!allowedAddress(url))
        job.error = "only http and https addresses are fetched";
    (job.error.empty() ? queue_ : finished_).push_back(std::move(job));
    work();
    return nextId_ - 1;
}

// Starts the queued jobs while fewer than the limit are under way. The job
// under way stays first among the queued ones, marked in running_.
void PictureDownload::work() {
    for (Job& j : queue_) {
        if (int(running_.size()) >= std::max(1, limits_.workers)) return;
        if (running_.count(j.id)) continue;
        running_.insert(j.id);
        const int fetch = g_nextFetch++;
        flights()[fetch] = {this, j.id};
        web::fetchStart(fetch, j.url, int(std::min<size_t>(limits_.maxBytes, 1u << 30)),
                        int(limits_.timeoutSeconds * 1000));
    }
}

void PictureDownload::cancel(int id) {
    std::erase_if(queue_, [id](const Job& j) { return j.id == id; });
    std::erase_if(finished_, [id](const Job& j) { return j.id == id; });
    running_.erase(id);
    for (auto it = flights().begin(); it != flights().end(); ++it)
        if (it->second.owner == this && it->second.job == id) {
            web::fetchCancel(it->first);
            flights().erase(it);
            break;
        }
    work();
}

size_t PictureDownload::pending() const { return queue_.size() + finished_.size(); }

size_t PictureDownload::running() const { return running_.size(); }

size_t PictureDownload::deliver() {
    std::deque<Job> ready;
    ready.swap(finished_);
    for (Job& j : ready)
        if (j.done) j.done(j.picture, j.error);
    return ready.size();
}

void PictureDownload::fetched(int id, const std::string& body, const std::string& error) {
    running_.erase(id);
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
    work();
}

// Never called here: the browser's fetch does the desktop worker's work.
void PictureDownload::fetch(Job&) {}

}  // namespace engine

extern "C" void ludo_fetched(int fetchId, const unsigned char* body, int size, const char* error) {
    using namespace engine;
    auto it = flights().find(fetchId);
    if (it == flights().end()) return;
    const Flight f = it->second;
    flights().erase(it);
    f.owner->fetched(f.job, body ? std::string(reinterpret_cast<const char*>(body), size_t(size)) : std::string(),
                     error ? error : "");
}
