#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Picture.h"

namespace engine {
class PictureDownload;
}

// The social-login manager. The social-login service is named but never
// called on this device: the manager keeps the account link flag, opens the
// home screen for a guest, and fetches the player's social profile picture
// from the stored address. One for the run, made by the start scene; a
// newer one replaces the older. A restart leaves it in place until the
// start scene's newcomer takes over.
class FacebookManager : public engine::Node {
public:
    static inline FacebookManager* Instance = nullptr;

    explicit FacebookManager(std::string name = "FacebookManager");
    ~FacebookManager() override;

    engine::Node* facebookFriendsMenu = nullptr;
    bool alreadyGotFriends = false;
    std::function<void()> OnInitDone;

    // Makes a manager under `parent` and runs Awake().
    static FacebookManager* Create(engine::Node* parent);
    // Takes over from an older manager and becomes persistent.
    void Awake();

    void FBLinkAccount();
    void FBLoginWithoutLink();
    // Opens the home screen.
    void GuestLogin();
    void Init(std::function<void()> ondone);
    void InitSession(bool freshLogin);
    // Without a connection: forgets the stored address and the picture.
    // Otherwise fetches `url` (again when `ForceReload`, or when it is not
    // the picture already held); the picture becomes GameManager's
    // FacebookAvatar and the profile screens are told. A failed fetch
    // forgets the stored address.
    void loadMyAvatar(const std::string& url, bool ForceReload);
    // Stops its work and goes, if it is the registered manager.
    void Destroy();

    // The player's own picture for whoever asks (Config's avatar lookup):
    // the one held, or after the fetch of the stored address; the first
    // catalogue avatar when there is none.
    void ProfilePicture(std::function<void(engine::PicturePtr)> callback);
    bool downloading() const { return downloadId_ != 0; }

    void start() override;
    void update() override;
    void onDestroy() override;

private:
    std::unique_ptr<engine::PictureDownload> downloads_;
    int downloadId_ = 0;
    std::string loadedUrl_;
    std::vector<std::function<void(engine::PicturePtr)>> waiting_;
    void unregister();
    void Loaded(const std::string& url, engine::PicturePtr picture, const std::string& error);
    void serveWaiting(const engine::PicturePtr& picture);
};
