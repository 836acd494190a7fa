/*
 * Checks game sounds from their samples up to the voices that play them. A name is looked up as a
 * shared clip, ensure() fills in its samples, and a backend plays the clip and returns a voice id
 * that an AudioSource keeps for later stops and volume changes. The silent backend has no clock of
 * its own: setRealTime moves it, which makes the end of a voice exact to check. Clips are cached
 * for the whole process, so the order of tests decides which sounds are already made. The mixer
 * tests also set SDL's driver variable, which later tests in the process inherit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"

using namespace engine;

namespace {

double rms(const std::vector<int16_t>& s, size_t from, size_t to) {
    double acc = 0;
    for (size_t i = from; i < to; ++i) acc += double(s[i]) * s[i];
    return to > from ? std::sqrt(acc / double(to - from)) : 0;
}

// The largest jump between neighbouring samples, used as the yardstick for a loop's seam. The
// difference is taken in int, since it can reach 65,535, beyond what int16_t holds. Fewer than two
// samples give 0.
int maxStep(const std::vector<int16_t>& s) {
    int m = 0;
    for (size_t i = 1; i < s.size(); ++i) m = std::max(m, std::abs(int(s[i]) - int(s[i - 1])));
    return m;
}

}  // namespace

// Runs first in this file, while the cache is still cold: making sounds must
// not draw from the game's generator, or a seeded game's dice would depend on
// which sounds happened to be made first.
// A clip's samples, synthesised now if they were not yet.
static const std::vector<int16_t>& heard(const std::string& name) {
    // The result refers into the clip itself, so it relies on the cache keeping the clip alive
    // after this local pointer is gone. The name must be a known one: clip() returns null for
    // others.
    ClipPtr c = clip(name);
    c->ensure();
    return c->samples;
}

TEST(AudioClips, SynthesisLeavesTheGameRandomAlone) {
    Random::instance().seed(77);
    int expected[4];
    for (int& v : expected) v = Random::instance().range(1, 7);
    // Seeding again replays the same sequence. The clips are looked up between the seeding and the
    // draws, so a single number taken from the game's generator there would shift the four dice
    // values that follow.
    Random::instance().seed(77);
    for (auto& n : clipNames()) clip(n);
    for (int v : expected) EXPECT_EQ(Random::instance().range(1, 7), v);
}

TEST(AudioClips, EveryNamedClipIsAudibleWithCleanEdges) {
    // the names callers rely on
    const std::set<std::string> promised = {
        "dice_roll", "step", "capture", "home", "coins", "turn", "tick", "banner_in",
        "banner_out", "music", "click", "popup", "win", "lose", "join", "toast",
        "chest_open", "card", "level_up", "spin", "whoosh", "safe", "joint", "error"};
    std::set<std::string> known(clipNames().begin(), clipNames().end());
    // Checks in one direction only: more clips may exist than are promised, such as "search", but
    // a promised name must not disappear.
    for (auto& n : promised) EXPECT_TRUE(known.count(n)) << n;

    const std::set<std::string> loops = {"music", "search"};
    for (auto& n : clipNames()) {
        SCOPED_TRACE(n);
        ClipPtr c = clip(n);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->name, n);
        EXPECT_EQ(c->sampleRate, 44100);
        EXPECT_GE(c->length(), 0.03f);
        EXPECT_LE(c->length(), 25.f);
        c->ensure();
        const auto& s = c->samples;
        int peak = 0;
        for (int16_t v : s) peak = std::max(peak, std::abs(int(v)));
        // In integers the lower bound is 9,830, three tenths of full scale. The upper bound is
        // strict, so a single sample at full scale in either direction counts as clipped.
        EXPECT_GE(peak, 32767 * 3 / 10) << "too quiet";
        EXPECT_LT(peak, 32767) << "clipped";
        EXPECT_GE(rms(s, 0, s.size()), 400.0) << "barely audible";
        // Loops are left out because their ends meet each other rather than silence; their seam is
        // measured in LoopsJoinWithoutASeam.
        if (!loops.count(n)) {
            // a clip that starts or stops on a loud sample clicks
            EXPECT_LT(std::abs(int(s.front())), 600);
            EXPECT_LT(std::abs(int(s.back())), 600);
        }
    }
}

TEST(AudioClips, LengthsAreKnownBeforeSynthesisAndMatchIt) {
    // A silent run measures clips without making them: the length a clip
    // gives before synthesis is the length of what synthesis makes.
    for (auto& n : clipNames()) {
        SCOPED_TRACE(n);
        ASSERT_GT(knownClipSamples(n), 0u) << "no known length for this recipe";
        // Taken before heard() asks for the samples, so that the length given up front can be
        // compared with the length afterwards. Both must equal the sample count divided by 44,100.
        const float before = clip(n)->length();
        const auto& s = heard(n);
        EXPECT_EQ(s.size(), knownClipSamples(n));
        EXPECT_EQ(clip(n)->length(), before);
        EXPECT_EQ(before, float(s.size()) / 44100.f);
    }
    EXPECT_EQ(knownClipSamples("no such sound"), 0u);
}

namespace {
// Counts how often the recipe below runs. It is shared by the whole file, so a test that reads it
// sets it to 0 first.
int synthesised = 0;
// A stand-alone recipe for a clip's `make`: 4,410 samples at 44,100 per second last 0.1 seconds.
ClipPtr tenthOfASecond() {
    ++synthesised;
    auto c = std::make_shared<AudioClip>();
    c->samples.assign(4410, 1000);
    return c;
}
}  // namespace

TEST(AudioClips, ASilentRunMeasuresClipsWithoutSynthesisingThem) {
    synthesised = 0;
    auto known = std::make_shared<AudioClip>();
    known->make = tenthOfASecond;
    // With the sample count given, the backend can work out the end without calling `make`.
    // Started at 10, the voice ends at 10.1, so it is still playing at 10.09 and over at 10.11.
    known->knownSamples = 4410;
    auto silent = makeSilentAudio();
    silent->setRealTime(10);
    int voice = silent->play(known, 1, false);
    silent->setRealTime(10.09);
    EXPECT_TRUE(silent->playing(voice));
    silent->setRealTime(10.11);
    EXPECT_FALSE(silent->playing(voice));
    EXPECT_EQ(synthesised, 0);
    EXPECT_TRUE(known->samples.empty());

    // A length the recipe does not fix is found by synthesis, once.
    auto unknown = std::make_shared<AudioClip>();
    // No sample count is set here, so the first length() has to run the recipe. The second one
    // uses what was made, which keeps the counter at 1.
    unknown->make = tenthOfASecond;
    EXPECT_FLOAT_EQ(unknown->length(), 0.1f);
    EXPECT_FLOAT_EQ(unknown->length(), 0.1f);
    EXPECT_EQ(synthesised, 1);
    // Playing and measuring left this clip empty; asking for its samples is what finally runs the
    // recipe, taking the counter from 1 to 2.
    known->ensure();
    EXPECT_EQ(synthesised, 2);
    EXPECT_FLOAT_EQ(known->length(), 0.1f);
}

TEST(AudioClips, CachedAndUnknownNamesGiveNone) {
    // Compares pointers, so two lookups must give the very same clip, not two equal ones.
    EXPECT_EQ(clip("dice_roll"), clip("dice_roll"));
    EXPECT_EQ(clip("no such sound"), nullptr);
    EXPECT_EQ(clip(""), nullptr);
}

TEST(AudioClips, NoTwoClipsAreTheSameSound) {
    auto& names = clipNames();
    // Starting j after i compares each pair once and never a clip with itself. Whole sample
    // vectors are compared, so two names sharing one recipe would be caught.
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            EXPECT_NE(heard(names[i]), heard(names[j])) << names[i] << " = " << names[j];
}

TEST(AudioClips, LoopsJoinWithoutASeam) {
    for (const char* n : {"music", "search"}) {
        SCOPED_TRACE(n);
        const auto& s = heard(n);
        // front(), back() and a meaningful largest step all need several samples, so a shorter
        // clip ends the test here.
        ASSERT_GT(s.size(), 2u);
        // the jump from the last sample back to the first is no bigger than
        // any step inside the clip
        EXPECT_LE(std::abs(int(s.back()) - int(s.front())), maxStep(s));
    }
    // the music neither fades out nor in at the seam
    const auto& m = heard("music");
    // 882 samples, or 20 milliseconds. Each end of the music must keep more than a fifth of the
    // loudness of the whole, which a fade at the seam would not.
    size_t edge = 44100 / 50;
    double whole = rms(m, 0, m.size());
    EXPECT_GT(rms(m, 0, edge), whole * 0.2);
    EXPECT_GT(rms(m, m.size() - edge, m.size()), whole * 0.2);
    EXPECT_GE(clip("music")->length(), 8.f);  // a few bars, not a blip
}

// ------------------------------------------------------------ silent backend

TEST(SilentAudio, RecordsEveryPlayWithItsRealTime) {
    auto a = makeSilentAudio();
    a->setRealTime(2.5);
    int v1 = a->play(clip("step"), 0.4f, false);
    a->setRealTime(3.0);
    int v2 = a->play(clip("music"), 0.2f, true);
    EXPECT_GE(v1, 0);
    EXPECT_NE(v1, v2);
    // A null clip gets -1, which no real voice uses, and leaves no entry: the record still holds
    // two plays below.
    EXPECT_EQ(a->play(nullptr, 1, false), -1);
    ASSERT_EQ(a->played().size(), 2u);
    EXPECT_EQ(a->played()[0].clip, "step");
    EXPECT_FLOAT_EQ(a->played()[0].volume, 0.4f);
    EXPECT_FALSE(a->played()[0].loop);
    EXPECT_DOUBLE_EQ(a->played()[0].at, 2.5);
    EXPECT_EQ(a->played()[1].clip, "music");
    EXPECT_TRUE(a->played()[1].loop);
    EXPECT_DOUBLE_EQ(a->played()[1].at, 3.0);
    a->clearPlayed();
    EXPECT_TRUE(a->played().empty());
}

// A game plays thousands of sounds: the record must stay at its bound
// however many games a session holds, and keep the newest plays in order.
TEST(SilentAudio, RecordOfPlaysStaysBoundedThroughALongSession) {
    auto a = makeSilentAudio();
    constexpr size_t kKept = AudioBackend::kKeptPlays;
    const ClipPtr step = clip("step");
    size_t firstCapacity = 0;
    // Runs far past the bound, and a little past a multiple of it, with the play number as its
    // time. The times in the record are therefore consecutive whole numbers, and a gap or a swap
    // shows up as a step other than 1.
    for (int n = 1; n <= int(kKept) * 20 + 7; ++n) {
        a->setRealTime(n);
        a->play(step, 0.5f, false);
        // The capacity after the first play must already be the final one, so the record may not
        // reallocate later, not even while it drops old plays.
        if (n == 1) firstCapacity = a->played().capacity();
        ASSERT_LE(a->played().size(), kKept) << "after " << n << " plays";
        ASSERT_EQ(a->played().capacity(), firstCapacity) << "the record's storage grew after " << n << " plays";
    }
    const auto& p = a->played();
    // Old plays may be dropped in bulk, so the record can be shorter than its bound, but at least
    // half of it must remain.
    ASSERT_GE(p.size(), kKept / 2);
    EXPECT_DOUBLE_EQ(p.back().at, double(kKept * 20 + 7));
    for (size_t i = 1; i < p.size(); ++i) ASSERT_DOUBLE_EQ(p[i].at, p[i - 1].at + 1) << "a play went missing at " << i;
    a->clearPlayed();
    a->play(step, 0.5f, false);
    EXPECT_EQ(a->played().size(), 1u);
}

TEST(SilentAudio, VoicePlaysForItsClipLengthOrUntilStopped) {
    auto a = makeSilentAudio();
    ClipPtr c = clip("capture");
    double len = c->length();
    a->setRealTime(10);
    // Three voices share one clip, so they can be told apart only by id; stopping or ending one
    // must leave the others alone.
    int once = a->play(c, 1, false);
    int looped = a->play(c, 0.5f, true);
    int other = a->play(c, 1, false);
    EXPECT_EQ(a->playingVoices(), 3);

    a->setRealTime(10 + len - 0.01);
    EXPECT_TRUE(a->playing(once));
    a->stop(other);
    EXPECT_FALSE(a->playing(other));
    EXPECT_TRUE(a->playing(once)) << "stopping one voice stopped another";

    // The end is exclusive: at exactly start plus length the voice is over, and its volume then
    // reads -1 rather than the last value set.
    a->setRealTime(10 + len);
    EXPECT_FALSE(a->playing(once));
    EXPECT_EQ(a->voiceVolume(once), -1.f);
    // A thousand lengths later the looped voice still sounds, because a loop ends only when it is
    // stopped.
    a->setRealTime(10 + 1000 * len);
    EXPECT_TRUE(a->playing(looped));
    a->setVolume(looped, 0.1f);
    EXPECT_FLOAT_EQ(a->voiceVolume(looped), 0.1f);
    EXPECT_EQ(a->playingVoices(), 1);
    a->stop(looped);
    EXPECT_FALSE(a->playing(looped));
    EXPECT_EQ(a->playingVoices(), 0);
    EXPECT_FALSE(a->playing(12345));
}

// ------------------------------------------------------------- audio source

class AudioSourceTest : public ::testing::Test {
protected:
    // The sources in these tests are never handed this engine; they find it themselves, so it has
    // to exist before they play.
    Engine eng;
    AudioBackend& audio() { return eng.audio(); }
    void SetUp() override { eng.step(1 / 60.f); }
};

TEST_F(AudioSourceTest, PlayRestartsTheSourcesOneVoice) {
    AudioSource s;
    s.clip = clip("music");
    s.loop = true;
    s.volume = 0.3f;
    s.Play();
    // The second Play() replaces the voice of the first. The record therefore lists two plays
    // while a single voice sounds.
    s.Play();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(audio().playingVoices(), 1);
    ASSERT_EQ(audio().played().size(), 2u);
    EXPECT_FLOAT_EQ(audio().played()[1].volume, 0.3f);
    EXPECT_TRUE(audio().played()[1].loop);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio().playingVoices(), 0);
}

TEST_F(AudioSourceTest, OneShotsAddVoicesAndStopEndsThemAll) {
    AudioSource s;
    s.clip = clip("music");
    s.loop = true;
    s.volume = 0.5f;
    s.Play();
    // A one-shot's scale multiplies the source's volume: 0.5 times 0.5 is recorded as 0.25.
    // Without a scale the source's own 0.5 is used. One-shots do not loop, even though the source
    // does.
    s.PlayOneShot(clip("coins"), 0.5f);
    s.PlayOneShot(clip("coins"));
    EXPECT_EQ(audio().playingVoices(), 3) << "a one-shot stopped the main voice";
    ASSERT_EQ(audio().played().size(), 3u);
    EXPECT_FLOAT_EQ(audio().played()[1].volume, 0.25f);
    EXPECT_FLOAT_EQ(audio().played()[2].volume, 0.5f);
    EXPECT_FALSE(audio().played()[1].loop);

    s.setVolume(0.2f);  // reaches what is sounding
    EXPECT_FLOAT_EQ(audio().voiceVolume(s.voice()), 0.2f);

    s.Stop();
    EXPECT_EQ(audio().playingVoices(), 0);
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(AudioSourceTest, OneShotCountsAsPlayingUntilItsLengthPasses) {
    AudioSource s;
    s.PlayOneShot(clip("card"));
    // A null one-shot is ignored, so the record keeps its single entry.
    s.PlayOneShot(nullptr);
    EXPECT_EQ(audio().played().size(), 1u);
    EXPECT_TRUE(s.isPlaying());
    // Runs slightly longer than the clip, so its end has surely passed when the source is asked
    // again.
    eng.runFor(clip("card")->length() + 0.05f);
    EXPECT_FALSE(s.isPlaying());
    s.Play();  // no clip: nothing
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(audio().played().size(), 1u);
}

TEST_F(AudioSourceTest, GoneSourceTakesItsVoicesAlong) {
    {
        // The inner scope destroys the source while the engine lives on. Its music loops, so
        // without a stop on destruction that voice would sound for ever with no owner left to end
        // it.
        AudioSource s;
        s.clip = clip("music");
        s.loop = true;
        s.Play();
        s.PlayOneShot(clip("win"));
        EXPECT_EQ(audio().playingVoices(), 2);
    }
    EXPECT_EQ(audio().playingVoices(), 0);
}

TEST(AudioSourceEngines, MuteWithoutAnEngineAndBlindToANewerOne) {
    AudioSource s;
    s.clip = clip("music");
    s.loop = true;
    s.Play();  // no engine: nothing, no crash
    EXPECT_FALSE(s.isPlaying());
    {
        Engine first;
        // The source starts a voice on the first engine, which is then destroyed while the source
        // still remembers the voice's id.
        s.Play();
        EXPECT_TRUE(s.isPlaying());
    }
    Engine second;
    // A new engine may hand out the same number again. The source must therefore tell the engines
    // apart and not go by the id alone, or its Stop() would silence this voice.
    int theirs = second.audio().play(clip("music"), 1, true);
    EXPECT_FALSE(s.isPlaying());
    s.Stop();  // its voice belonged to the first engine
    EXPECT_TRUE(second.audio().playing(theirs));
}

// ------------------------------------------------------------- mixer backend

TEST(MixerAudio, PlaysOnTheDummyDeviceAndKeepsVoicesApart) {
    // Has to be set before the backend is made, since SDL reads the driver's name when it opens
    // the audio device. The dummy driver needs no sound hardware.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    LogCapture cap;
    auto a = makeMixerAudio();
    EXPECT_FALSE(cap.contains("no sound device")) << "the dummy device did not open";
    a->setRealTime(1.5);
    int first = a->play(clip("music"), 0.5f, true);
    ASSERT_GE(first, 0);
    EXPECT_TRUE(a->playing(first));
    // The tolerance of 0.01 allows a backend that stores volume in steps instead of as the exact
    // float.
    EXPECT_NEAR(a->voiceVolume(first), 0.5f, 0.01f);
    a->setVolume(first, 0.25f);
    EXPECT_NEAR(a->voiceVolume(first), 0.25f, 0.01f);
    ASSERT_EQ(a->played().size(), 1u);
    EXPECT_EQ(a->played()[0].clip, "music");
    EXPECT_DOUBLE_EQ(a->played()[0].at, 1.5);

    a->stop(first);
    EXPECT_FALSE(a->playing(first));
    // the next sound may get the same channel; the old id must not reach it
    int second = a->play(clip("search"), 1, true);
    ASSERT_GE(second, 0);
    // Stopping the old id a second time must do nothing, even if the new voice has taken over its
    // channel.
    a->stop(first);
    EXPECT_FALSE(a->playing(first));
    EXPECT_TRUE(a->playing(second));

    // more voices than the first set of channels
    std::vector<int> many;
    // The short ticks loop so that none of them ends before the count. Forty of them plus the
    // "search" voice make the 41 expected below.
    for (int i = 0; i < 40; ++i) many.push_back(a->play(clip("tick"), 0.1f, true));
    for (int v : many) EXPECT_GE(v, 0);
    EXPECT_EQ(a->playingVoices(), 41);
    a.reset();
}

TEST(MixerAudio, NoDeviceFallsBackToSilentWithOneLogLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture cap;
    // The expected complaint is kept off the console, while the capture still receives it. Output
    // is switched back on as soon as the backend is made.
    Log::setStderr(false);
    auto a = makeMixerAudio();
    Log::setStderr(true);
    // The variable belongs to the process, so the unusable name is replaced before anything else
    // opens a device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_EQ(cap.count("no sound device"), 1);
    // Together with the count above this means the missing device is logged once and nothing else
    // is logged beside it.
    EXPECT_EQ(cap.entries().size(), 1u);
    ClipPtr c = clip("step");
    a->setRealTime(0);
    // The fallback still hands out voices and ends them by the time it is given, so callers need
    // no special case when there is no device.
    int v = a->play(c, 1, false);
    EXPECT_GE(v, 0);
    EXPECT_TRUE(a->playing(v));
    a->setRealTime(c->length() + 0.01);
    EXPECT_FALSE(a->playing(v));
    EXPECT_EQ(a->played().size(), 1u);
}
