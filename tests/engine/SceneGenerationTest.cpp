#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/Image.h"

using namespace engine;

namespace {
PicturePtr solid(int side) {
    auto p = std::make_shared<Picture>(side, side, "solid");
    for (auto& b : p->pixels) b = 200;
    return p;
}
}  // namespace

// The same scene built again gets a new root, often where the freed old root
// was (the allocator hands back the block it just took). The frame that draws
// the new scene still counts as another scene's first: the old scene's
// textures go at once, not two seconds later beside the new ones.
TEST(SceneGeneration, ReloadingTheSameSceneLetsGoOfTheOldScenesTextures) {
    Engine eng;
    PicturePtr first = solid(256), second = solid(256);
    PicturePtr shown = first;
    eng.scenes.registerScene(0, "Menu", [&](Node* root) {
        root->add(std::make_unique<Image>("pic", shown, Vec2{256, 256}));
    });
    eng.scenes.load(0);
    eng.runFor(0.1f);
    ASSERT_TRUE(eng.render());
    const size_t oneTexture = eng.renderer()->heldBytes();
    ASSERT_GT(oneTexture, 0u);

    const uint64_t before = eng.scenes.generation();
    shown = second;
    eng.scenes.load(0);
    eng.runFor(0.05f);
    ASSERT_EQ(eng.scenes.generation(), before + 1);
    ASSERT_TRUE(eng.render());
    EXPECT_EQ(eng.renderer()->heldBytes(), oneTexture) << "the first scene's texture is still held";
}

TEST(SceneGeneration, CountsEveryBuiltSceneAndNothingElse) {
    Engine eng;
    eng.scenes.registerScene(0, "A", [](Node*) {});
    eng.scenes.registerScene(1, "B", [](Node*) {});
    EXPECT_EQ(eng.scenes.generation(), 0u);
    eng.scenes.load(0);
    eng.runFor(0.1f);
    EXPECT_EQ(eng.scenes.generation(), 1u);
    auto held = eng.scenes.loadAsync(1);
    held->allowSceneActivation = false;
    eng.runFor(0.2f);
    EXPECT_EQ(eng.scenes.generation(), 1u) << "a held-back load has built nothing yet";
    held->allowSceneActivation = true;
    eng.runFor(0.05f);
    EXPECT_EQ(eng.scenes.generation(), 2u);
    eng.scenes.load(1);
    eng.runFor(0.1f);
    EXPECT_EQ(eng.scenes.generation(), 3u) << "the same scene again is another scene";
}
