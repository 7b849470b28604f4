// The catalogue: what the shop sells, in its order, and that every entry has its art.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../content/content_fixture.h"
#include "platform/physics/sphere_collider.h"
#include "shop/body_part.h"
#include "shop/shop.h"

namespace {

struct Entry {
    const char* id;
    int price;
};

// The order of the rows is part of the expectation. It follows neither the ids nor, for the balls,
// the price: BA0014 at 30 comes before BA001 at 15.
constexpr Entry kItems[] = {{"AR001", 15}, {"LE001", 15}, {"AR002", 21}, {"LE002", 21},
                            {"HE001", 24}, {"HE002", 24}, {"HE003", 30}, {"HE004", 30},
                            {"HE005", 36}, {"BL001", 40}, {"BU001", 40}, {"HE006", 42}};
constexpr Entry kBalls[] = {{"BA0014", 30}, {"BA0015", 30}, {"BA001", 15}, {"BA002", 15},
                            {"BA003", 21},  {"BA004", 24},  {"BA005", 24}, {"BA006", 24},
                            {"BA007", 24},  {"BA008", 24},  {"BA009", 24}, {"BA0010", 30},
                            {"BA0011", 36}, {"BA0012", 40}, {"BA0013", 42}};

using engine::GameObject;

// Each test gets a newly filled shop of its own, so one that alters a record cannot disturb the
// others.
class CatalogueTest : public ContentTest {
  protected:
    void SetUp() override {
        shop = &eng.scene().createObject("Shop").addComponent<Shop>();
        shop->AddCharacterEquipment();
        shop->AddBallEquipment();
    }
    Shop* shop = nullptr;
};

TEST_F(CatalogueTest, HoldsTheItemsAndBallsInTheirOrderWithTheirPrices) {
    // Pairs in vectors make the comparison cover order, ids, prices and length at once; a missing,
    // extra or moved entry fails it.
    std::vector<std::pair<std::string, int>> items, balls, expectedItems, expectedBalls;
    for (const auto& [id, item] : shop->character) items.emplace_back(id, item.price);
    for (const auto& [id, ball] : shop->balls) balls.emplace_back(id, ball.price);
    for (const Entry& e : kItems) expectedItems.emplace_back(e.id, e.price);
    for (const Entry& e : kBalls) expectedBalls.emplace_back(e.id, e.price);
    EXPECT_EQ(items, expectedItems);
    EXPECT_EQ(balls, expectedBalls);
    EXPECT_EQ(shop->character.find("LE001")->pieces,
              (std::vector<std::string>{"LeftBoots", "RightBoots"}));
    EXPECT_EQ(shop->balls.find("BA0012")->ball, "TennisBall");
    EXPECT_EQ(shop->balls.find("BA001")->ball, "Ball");
}

TEST_F(CatalogueTest, AddingAnIdAgainReplacesItsRecordInItsPlace) {
    shop->AddToDisBall("BA003", 99, "ChairBall");
    // BA003 is already in the catalogue, so the count stays at 15. A record appended at the end
    // instead of replaced would make it 16.
    ASSERT_EQ(shop->balls.size(), 15u);
    auto it = shop->balls.begin();
    // Four steps from the start pass BA0014, BA0015, BA001 and BA002 and arrive at BA003, its
    // place in kBalls.
    std::advance(it, 4);
    EXPECT_EQ(it->first, "BA003");
    EXPECT_EQ(it->second.price, 99);
    EXPECT_EQ(it->second.ball, "ChairBall");
    // Each record has lists of its own.
    shop->character.find("AR001")->pieces.push_back("Extra");
    // AR001 has just gained a piece; if the two records shared one list, AR002 would now show 3.
    EXPECT_EQ(shop->character.find("AR002")->pieces.size(), 2u);
}

TEST_F(CatalogueTest, EveryBallIsATaggedBodyThatCollidesAsItsShape) {
    for (const auto& [id, entry] : shop->balls) {
        SCOPED_TRACE(entry.ball);
        GameObject* ball = make("Prefabs/Player/Balls/" + entry.ball);
        ASSERT_TRUE(ball) << problemText();
        EXPECT_TRUE(ball->compareTag("Ball"));
        const auto* body = ball->getComponent<engine::RigidBody>();
        ASSERT_TRUE(body);
        EXPECT_FALSE(body->useGravity());
        // The search takes in the children as well, so a ball may carry its colliders below its
        // root object.
        const auto shapes = ball->getComponentsInChildren<engine::Collider>();
        ASSERT_FALSE(shapes.empty());
        for (const engine::Collider* c : shapes) EXPECT_FALSE(c->isTrigger());
        // Only the round balls collide as a sphere.
        const bool round =
            std::set<std::string>{"PumpkinBall", "SnowBall", "Ball", "Baseball", "TennisBall"}
                .count(entry.ball);
        // Checked both ways: a round ball without a sphere collider fails, and so does any other
        // ball that has one.
        EXPECT_EQ(ball->getComponentInChildren<engine::SphereCollider>() != nullptr, round);
        ball->scene().destroy(*ball);
    }
    // One frame runs before the check, so problems reported while the engine steps count as well
    // as those from loading.
    eng.runFrames(1);
    EXPECT_TRUE(problems.empty()) << problemText();
}

}  // namespace
