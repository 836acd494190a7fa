/*
 * Exercises the game's two sound paths on an engine whose audio backend records each play, and
 * checks the clip, volume and loop flag of the newest record. SoundsController plays on a source
 * handed to it, on its own loop channel, or through the registered UIAudioSource, which also runs
 * the music. Both types register themselves in a static instance, and both are affected by volume
 * settings, with SOUND_VOLUME as the stored value. The tests therefore cover who holds the
 * registration, and when it is given up, as well as what is heard.
 */
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/SoundsController.h"
#include "ui/UIAudioSource.h"

using namespace engine;

namespace {

// Matched against the captured log, so a change of wording must be made here too. The test that
// expects zero warnings would otherwise go on passing without checking anything.
const char* kSecondControllerWarning =
    "You have more than one SoundsController in the scene, please make sure you have only one.";

// GoogleTest builds a new fixture, and so a new engine, for each test. The static instances
// outlive it, so the tests rely on a controller or interface source giving up its registration
// when its engine goes.
class SoundTest : public ::testing::Test {
protected:
    Engine eng;
    LogCapture log;
    // One frame runs before the test body, so nodes are added to an engine that has already
    // stepped.
    void SetUp() override {
        Log::setStderr(false);
        eng.step(1 / 60.f);
    }
    // The stderr switch is static and would stay off for later tests in the same process.
    void TearDown() override { Log::setStderr(true); }
    AudioBackend& audio() { return eng.audio(); }
    Prefs& prefs() { return eng.prefs(); }
    Node* scene() { return eng.root(); }
    // Needs at least one recorded play, because back() on an empty container is undefined. Check
    // plays() first where a play is not certain.
    const PlayRecord& last() { return audio().played().back(); }
    size_t plays() { return audio().played().size(); }
};

// ---------------------------------------------------------- SoundsController

TEST_F(SoundTest, ControllerFollowsTheStoredSoundVolumeOnEveryCall) {
    auto* sc = scene()->make<SoundsController>();
    ASSERT_EQ(SoundsController::Instance(), sc);
    EXPECT_FLOAT_EQ(sc->volume(), 1);  // missing key: sounds on

    AudioSource src;
    struct Case { float stored; float expected; };
    // Going back to 0 after 1 shows that the preference is read on each call and not kept from the
    // first one. A muted sound is still recorded, with volume 0, so the clip can be checked as
    // well.
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{0, 0}}) {
        prefs().SetFloat("SOUND_VOLUME", c.stored);
        sc->PlayOneShot(&src, sc->pawnStep);
        ASSERT_GT(plays(), 0u);
        EXPECT_EQ(last().clip, "step");
        EXPECT_FLOAT_EQ(last().volume, c.expected) << "stored " << c.stored;
    }

    // Muting sets the volume only: the source still counts as playing and has to be stopped to
    // free its voice.
    prefs().SetFloat("SOUND_VOLUME", 0);
    src.clip = sc->diceRoll;
    sc->PlayAudio(&src);
    EXPECT_EQ(last().clip, "dice_roll");
    EXPECT_FLOAT_EQ(last().volume, 0);
    EXPECT_TRUE(src.isPlaying());
    sc->StopAudio(&src);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(audio().playingVoices(), 0);
}

TEST_F(SoundTest, LoopChannelStartsOnceAndStopsOnRequest) {
    auto* sc = scene()->make<SoundsController>();
    AudioSource* loop = sc->loopAudioSource.get();

    // The second argument ends up as the record's loop flag; the third asks for a stop instead of
    // a start.
    sc->PlayAudio(sc->search, true, false);
    ASSERT_EQ(plays(), 1u);
    EXPECT_TRUE(last().loop);
    EXPECT_TRUE(loop->isPlaying());
    // already playing: not restarted
    sc->PlayAudio(sc->search, true, false);
    EXPECT_EQ(plays(), 1u);

    // the stop flag stops whatever plays there
    sc->PlayAudio(nullptr, false, true);
    EXPECT_FALSE(loop->isPlaying());
    // and leaves a silent channel silent
    sc->PlayAudio(sc->win, false, true);
    EXPECT_EQ(plays(), 1u);
    EXPECT_FALSE(loop->isPlaying());

    // The channel takes a new clip after a stop, and the loop flag of the earlier search sound
    // does not stick to it.
    prefs().SetFloat("SOUND_VOLUME", 0);
    sc->PlayAudio(sc->win, false, false);
    EXPECT_EQ(last().clip, "win");
    EXPECT_FLOAT_EQ(last().volume, 0);
    EXPECT_FALSE(last().loop);
}

TEST_F(SoundTest, MissingSourcesAndClipsAreSilent) {
    auto* sc = scene()->make<SoundsController>();
    AudioSource src;
    sc->PlayOneShot(nullptr, sc->coins);
    sc->PlayOneShot(&src, nullptr);
    sc->PlayAudio(nullptr);
    sc->StopAudio(nullptr);
    sc->PlayOneShot(sc->coins);  // no UIAudioSource
    // Releasing the loop channel checks that the looping call also copes with having no source.
    // The single count below covers all the calls of this test.
    sc->loopAudioSource.reset();
    sc->PlayAudio(sc->search, true, false);
    EXPECT_EQ(plays(), 0u);
}

TEST_F(SoundTest, EveryControllerClipIsThere) {
    auto* sc = scene()->make<SoundsController>();
    // The list is kept by hand, so a clip added to the controller is checked only once it is added
    // here. Pointers avoid copying the shared handles.
    for (const ClipPtr* c : {&sc->diceRoll, &sc->pawnStep, &sc->capture, &sc->home, &sc->coins,
                             &sc->gem, &sc->turn, &sc->oppTurn, &sc->warning, &sc->bannerIn,
                             &sc->bannerOut, &sc->click, &sc->popup, &sc->join, &sc->message,
                             &sc->search, &sc->toast, &sc->win, &sc->lose, &sc->chestOpen,
                             &sc->card, &sc->levelUp, &sc->spin, &sc->whoosh, &sc->safe,
                             &sc->joint, &sc->error})
        EXPECT_NE(*c, nullptr);
}

TEST_F(SoundTest, SecondControllerWarnsAndStaysOut) {
    auto* first = scene()->make<SoundsController>();
    auto* second = scene()->make<SoundsController>();
    EXPECT_EQ(SoundsController::Instance(), first);
    EXPECT_EQ(log.count(kSecondControllerWarning), 1);
    // the unregistered one going leaves the registered one in place
    second->destroy();
    // The step gives the engine a frame to carry out the destroy before the instance is looked at.
    eng.step(1 / 60.f);
    EXPECT_EQ(SoundsController::Instance(), first);
    first->destroy();
    eng.step(1 / 60.f);
    EXPECT_EQ(SoundsController::Instance(), nullptr);
}

TEST_F(SoundTest, EachSceneGetsItsOwnController) {
    SoundsController* built[2] = {nullptr, nullptr};
    // The builder runs later, during load, so it takes i by value; the loop variable is gone by
    // then.
    for (int i = 0; i < 2; ++i)
        eng.scenes.registerScene(i, "S" + std::to_string(i),
                                 [&built, i](Node* root) { built[i] = root->make<SoundsController>(); });
    eng.scenes.load(0);
    ASSERT_TRUE(eng.runUntil([&] { return eng.scenes.activeName() == "S0"; }, 1));
    EXPECT_EQ(SoundsController::Instance(), built[0]);
    eng.scenes.load(1);
    ASSERT_TRUE(eng.runUntil([&] { return eng.scenes.activeName() == "S1"; }, 1));
    EXPECT_EQ(SoundsController::Instance(), built[1]);
    // No warning means the first scene's controller had given up its registration before the
    // second one asked for it.
    EXPECT_EQ(log.count(kSecondControllerWarning), 0);
}

// ------------------------------------------------------------- UIAudioSource

TEST_F(SoundTest, InterfaceSourceStartsTheMusicAndStaysQuiet) {
    auto* ui = scene()->make<UIAudioSource>();
    EXPECT_EQ(UIAudioSource::m_Instance, ui);
    EXPECT_FLOAT_EQ(ui->m_Volume, 1);
    EXPECT_FLOAT_EQ(ui->m_musicVolume, 1);
    // Making the node is enough to start the music: one looping play, at kMusicVolume while the
    // player's music setting is 1.
    ASSERT_EQ(plays(), 1u);
    EXPECT_EQ(last().clip, "music");
    EXPECT_TRUE(last().loop);
    EXPECT_FLOAT_EQ(last().volume, UIAudioSource::kMusicVolume);
    EXPECT_TRUE(ui->m_AudioSourceMusic->isPlaying());
    EXPECT_FALSE(ui->m_AudioSource->isPlaying());

    eng.step(1 / 60.f);
    EXPECT_EQ(ui->parent(), eng.persistentRoot());
    EXPECT_TRUE(ui->keptAcrossScenes());

    // The change reaches the voice that is already sounding, without a new play.
    ui->musicvolume(0);
    EXPECT_FLOAT_EQ(ui->musicvolume(), 0);
    EXPECT_FLOAT_EQ(audio().voiceVolume(ui->m_AudioSourceMusic->voice()), 0);
}

TEST_F(SoundTest, InterfaceVolumeStoresItsWholePartAndSquaresForSounds) {
    auto* ui = scene()->make<UIAudioSource>();
    struct Case { float set; float stored; float plain; float scaled; };  // scaled: PlayAudio(clip, 0.8)
    // The middle case tells the rules apart. Setting 0.5 stores 0, its whole part; a plain play
    // gets 0.5 * 0.5 = 0.25, while a play with its own scale uses the setting once, 0.5 * 0.8 =
    // 0.4.
    for (Case c : {Case{1, 1, 1, 0.8f}, Case{0.5f, 0, 0.25f, 0.4f}, Case{0, 0, 0, 0}}) {
        SCOPED_TRACE(c.set);
        ui->volume(c.set);
        EXPECT_FLOAT_EQ(ui->volume(), c.set);
        // The default of -1 tells a missing key from a stored 0.
        EXPECT_FLOAT_EQ(prefs().GetFloat("SOUND_VOLUME", -1), c.stored);
        ui->PlayAudio(clip("popup"));
        EXPECT_EQ(last().clip, "popup");
        EXPECT_FLOAT_EQ(last().volume, c.plain);
        ui->PlayAudio(clip("popup"), 0.8f);
        EXPECT_FLOAT_EQ(last().volume, c.scaled);
    }
    size_t before = plays();
    ui->PlayAudio(nullptr);
    ui->PlayAudio(nullptr, 1);
    EXPECT_EQ(plays(), before);
    EXPECT_TRUE(ui->m_AudioSourceMusic->isPlaying()) << "interface sounds stopped the music";

    // the controller's interface path goes through here
    auto* sc = scene()->make<SoundsController>();
    // The stored preference is 0 now, so a volume of 0.25 shows that this path uses the interface
    // source's own setting and not the stored one.
    ui->volume(0.5f);
    sc->PlayOneShot(sc->toast);
    EXPECT_EQ(last().clip, "toast");
    EXPECT_FLOAT_EQ(last().volume, 0.25f);
}

TEST_F(SoundTest, SecondInterfaceSourceInALaterSceneRemovesItself) {
    UIAudioSource* made[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i)
        eng.scenes.registerScene(i, "S" + std::to_string(i), [&made, i](Node* root) {
            made[i] = root->make<UIAudioSource>();
            made[i]->dontDestroyOnLoad();
        });
    eng.scenes.load(0);
    eng.runFor(0.2f);
    UIAudioSource* first = made[0];
    ASSERT_EQ(UIAudioSource::m_Instance, first);
    ASSERT_TRUE(first->m_AudioSourceMusic->isPlaying());

    eng.scenes.load(1);
    eng.runFor(0.5f);
    // By now made[1] has removed itself, so the pointer may only be compared, not followed.
    ASSERT_NE(made[1], nullptr);
    EXPECT_EQ(UIAudioSource::m_Instance, first);
    EXPECT_EQ(eng.persistentRoot()->find("UIAudioSource"), first);
    std::vector<UIAudioSource*> all;
    eng.root()->collect(all);
    EXPECT_EQ(all.size(), 1u) << "the second one is still in the tree";
    EXPECT_TRUE(first->m_AudioSourceMusic->isPlaying());
    int musicPlays = 0;
    // The comparison adds 1 for each music record, so a restart would show up as 2.
    for (auto& r : audio().played()) musicPlays += r.clip == "music";
    EXPECT_EQ(musicPlays, 1) << "the music was restarted";
    EXPECT_EQ(audio().playingVoices(), 1);
}

TEST_F(SoundTest, RegisteredInterfaceSourceGoingTakesTheMusicAlong) {
    auto* ui = scene()->make<UIAudioSource>();
    eng.step(1 / 60.f);
    ui->destroy();
    // After this frame the registration is cleared and the music voice is freed; a leftover
    // pointer would keep the next source from registering.
    eng.step(1 / 60.f);
    EXPECT_EQ(UIAudioSource::m_Instance, nullptr);
    EXPECT_EQ(audio().playingVoices(), 0);
    // a new one may register again
    auto* again = scene()->make<UIAudioSource>();
    EXPECT_EQ(UIAudioSource::m_Instance, again);
}

}  // namespace
