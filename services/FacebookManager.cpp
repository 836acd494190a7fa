/*
 * Fetches the player's profile picture and hands it to whoever asks through
 * Config::ProfilePictureLoader. A request is answered at once from the session's picture or queued
 * in waiting_; loadMyAvatar() starts the download, update() delivers the result to Loaded(), and
 * serveWaiting() answers the queue, with a catalogue avatar if there is no picture. Awake()
 * registers the manager and installs the loader, and unregister() takes both back.
 */
#include "services/FacebookManager.h"

#include "economy/Config.h"
#include "economy/Profile.h"
#include "economy/Session.h"
#include "economy/StaticDataController.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PictureDownload.h"
#include "framework/Events.h"

using namespace engine;

FacebookManager::FacebookManager(std::string name) : Node(std::move(name)) {}

FacebookManager::~FacebookManager() { unregister(); }

FacebookManager* FacebookManager::Create(Node* parent) {
    auto* m = parent->make<FacebookManager>();
    m->Awake();
    return m;
}

void FacebookManager::Awake() {
    // Whether the older manager unregisters during destroy() or later, the newcomer's registration
    // holds: it is written after this line, and unregister() acts only for the current Instance.
    if (Instance && Instance != this && !Instance->isDestroyed()) Instance->destroy();
    Instance = this;
    dontDestroyOnLoad();
    Config::ProfilePictureLoader = [](const Config::PictureCallback& callback) {
        // Instance is read at call time instead of capturing `this`, so the loader reaches the
        // current manager even after a replacement.
        if (FacebookManager* m = Instance) m->ProfilePicture(callback);
    };
}

void FacebookManager::start() {
    if (Engine::exists()) Engine::get().device.keepScreenOn(true);
}

void FacebookManager::update() {
    if (downloads_) downloads_->deliver();
}

void FacebookManager::onDestroy() {
    downloads_.reset();
    unregister();
}

void FacebookManager::unregister() {
    if (Instance != this) return;
    Instance = nullptr;
    Config::ProfilePictureLoader = nullptr;
}

void FacebookManager::FBLinkAccount() { Session::Current().LinkFbAccount = true; }
void FacebookManager::FBLoginWithoutLink() { Session::Current().LinkFbAccount = false; }
void FacebookManager::GuestLogin() { Events::RequestLoading.Call(1); }
void FacebookManager::Init(std::function<void()> ondone) { OnInitDone = std::move(ondone); }
void FacebookManager::InitSession(bool) { Log::info("FbManager init session"); }

void FacebookManager::Destroy() {
    downloads_.reset();
    downloadId_ = 0;
    if (Instance == this) destroy();
}

void FacebookManager::loadMyAvatar(const std::string& url, bool ForceReload) {
    Session* gm = &Session::Current();
    if (!gm->isConnected) {
        // Without a connection the stored address goes too; an empty `url`, handled below, drops
        // only the picture.
        Profile().AvatarUrl("");
        gm->FacebookAvatar = nullptr;
        serveWaiting(nullptr);
        return;
    }
    if (url.empty()) {
        gm->FacebookAvatar = nullptr;
        serveWaiting(nullptr);
        return;
    }
    if (!ForceReload && gm->FacebookAvatar && url == loadedUrl_) return;
    // Callers queued in waiting_ meanwhile are served when that running download ends.
    if (downloadId_ && url == loadedUrl_ && !ForceReload) return;  // already on its way
    if (!downloads_) downloads_ = std::make_unique<PictureDownload>();
    // Loaded() resets downloadId_ without asking which download finished, so an older one must not
    // stay active beside the new one.
    if (downloadId_) downloads_->cancel(downloadId_);
    // Set when the fetch starts, not when it succeeds. That is why the checks above also look at
    // FacebookAvatar (held) or downloadId_ (on its way) before trusting a matching address.
    loadedUrl_ = url;
    // The callback holds a bare `this`; the token tells it whether the node still exists before it
    // is touched.
    std::weak_ptr<void> alive = lifeToken();
    downloadId_ = downloads_->start(url, [this, alive, url](PicturePtr picture, const std::string& error) {
        if (!alive.expired()) Loaded(url, std::move(picture), error);
    });
}

void FacebookManager::Loaded(const std::string& url, PicturePtr picture, const std::string& error) {
    downloadId_ = 0;
    Session* gm = &Session::Current();
    if (!picture) {
        Log::warning("The profile picture could not be fetched (" + error + "); the stored address is cleared.");
        Profile().AvatarUrl("");
        gm->FacebookAvatar = nullptr;
        loadedUrl_.clear();
        serveWaiting(nullptr);
        return;
    }
    gm->FacebookAvatar = picture;
    Log::info("My avatar => " + picture->name + " " + url);
    serveWaiting(picture);
    Events::RequestProfileUpdateUI.Call();
}

void FacebookManager::ProfilePicture(std::function<void(PicturePtr)> callback) {
    Session* gm = &Session::Current();
    if (gm->FacebookAvatar) {
        if (callback) callback(gm->FacebookAvatar);
        return;
    }
    // Queued before the address is looked at, so the empty-address exit and the early exits of
    // loadMyAvatar() answer this caller too.
    if (callback) waiting_.push_back(std::move(callback));
    const std::string url = Profile().AvatarUrl();
    if (url.empty()) {
        serveWaiting(nullptr);
        return;
    }
    loadMyAvatar(url, false);
}

void FacebookManager::serveWaiting(const PicturePtr& picture) {
    PicturePtr give = picture;
    if (!give) give = StaticDataController::Instance()->mConfig.GetAvatar(0);
    // The queue is emptied before the first call, so each callback runs once, and one that asks
    // again is added to a fresh list instead of the one being walked.
    for (auto& cb : std::exchange(waiting_, {})) cb(give);
}
