// Lives and presents between friends: the requests and the messages they store, the cooldowns
// until midnight, paying for presents, the inbox and what accepting it grants, and the mended
// fault: a message whose delete failed is never granted twice.
#include "engine/json_full.h"
#include "game/profile/achievement_events.h"
#include "game/shell/page_names.h"
#include "game/shop/costume_button.h"
#include "game/shop/store_assistant.h"
#include "game/utils/utils.h"
#include "tests/social/social_fixture.h"

using namespace Kestrel;
using namespace SocialTests;

namespace {
// A message as the backend keeps it, stamped some minutes after 10:00 UTC.
std::string Stamp(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "2026-03-10T09:%02d:00.000Z", i);
    return buf;
}

// Starts every test with Ann signed in and her friends loaded, and adds up the achievement events
// by type.
class MessagesTest : public SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        SignInAs("ann");
        ASSERT_TRUE(Run(social->PreProcessUsers()));
        // Cleared only after the sign-in routine, so that whatever it reported does not count
        // towards the test.
        events.clear();
        AchievementEvents::Install([this](std::string_view type, int count, bool) { events[std::string(type)] += count; });
    }
    void TearDown() override {
        // The handler writes to a member of this test, so it is taken out before the fixture goes.
        AchievementEvents::Install({});
        SocialTest::TearDown();
    }
    // Sends by the given type, where everything other than AL and SL counts as a present, and
    // waits for the routine. The result is shared with the callback, so it stays valid however
    // long the callback is kept. The optional tells a request that answered false from one that
    // never answered, which fails the test.
    bool Send(FBMessageType type, std::vector<std::string> to) {
        auto result = std::make_shared<std::optional<bool>>();
        SocialAssistant::OnComplete done = [result](bool ok) { *result = ok; };
        Engine::RoutineHandle h = type == FBMessageType::AL   ? social->FBAskLives(std::move(to), done)
                                  : type == FBMessageType::SL ? social->FBSendLives(std::move(to), done)
                                                              : social->FBSendGift(std::move(to), done);
        EXPECT_TRUE(Wait(h));
        EXPECT_TRUE(result->has_value()) << "the request never completed";
        return result->value_or(false);
    }
    bool ReadInbox() { return Wait(social->RefreshMessageBox()); }
    int Lives() { return profile().Count("life"); }
    // Reading a type that was not reported gives 0, so tests can check for absence without a
    // lookup.
    std::map<std::string, int> events;
};
}  // namespace

// Only the request that reaches the network matters here, so the result of Send is not checked. Of
// p0 to p59 the first fifty remain, in their order.
TEST_F(MessagesTest, AnAppRequestGoesToTheFirstFiftyOnly) {
    std::vector<std::string> sixty;
    for (int i = 0; i < 60; ++i) sixty.push_back("p" + std::to_string(i));
    Send(FBMessageType::SL, sixty);
    ASSERT_EQ(network.appRequests.size(), 1u);
    const Engine::SocialAppRequest& r = network.appRequests[0].request;
    ASSERT_EQ(r.to.size(), 50u);
    EXPECT_EQ(r.to.front(), "p0");
    EXPECT_EQ(r.to.back(), "p49");
    EXPECT_EQ(r.actionType, "send");
    EXPECT_EQ(r.objectId, social->facebook_og_life);
    EXPECT_EQ(r.message, "Here is a life for you!");
}

TEST_F(MessagesTest, AskingAFriendAskedTodayStoresOneMessageAndMovesBothCooldownsToMidnight) {
    // A cooldown is stored as the moment it ends, the coming midnight in binary form, and not as
    // the moment of asking.
    const int64_t earlier = Utils::Utils::GetMidnight().ToBinary();
    profile().next_ask_time["bob"] = earlier;  // asked already today
    // Runs twice because the network may give the receivers back either as text or as a list; both
    // forms have to lead to the same messages. The first round leaves both friends on cooldown, so
    // inbox and times are reset each time.
    for (bool asText : {false, true}) {
        network.answerToAsText = asText;
        backend.inboxes.clear();
        profile().next_ask_time.erase("cat");
        profile().next_ask_time["bob"] = earlier;
        EXPECT_TRUE(Send(FBMessageType::AL, {"bob", "cat"}));
        // The network request still names both friends. The cooldown decides only about the stored
        // message, which goes to Cat alone.
        EXPECT_EQ(network.appRequests.back().request.to, (std::vector<std::string>{"bob", "cat"}));
        ASSERT_EQ(backend.inboxes.size(), 1u) << "to as text: " << asText;
        EXPECT_EQ(backend.inboxes[0].receiver, "cat");
        EXPECT_EQ(backend.inboxes[0].sender, "ann");
        EXPECT_EQ(backend.inboxes[0].type, "AL");
        const int64_t midnight = Utils::Utils::GetMidnight().ToBinary();
        EXPECT_EQ(profile().next_ask_time["bob"], midnight);
        EXPECT_EQ(profile().next_ask_time["cat"], midnight);
    }
    // Both on cooldown now: the network still tells them, but nothing is stored and the request
    // counts as failed.
    EXPECT_FALSE(Send(FBMessageType::AL, {"bob", "cat"}));
    EXPECT_EQ(backend.inboxes.size(), 1u);
    // After midnight they may be asked again.
    AdvanceClock(Engine::TimeSpan::FromDays(1));
    EXPECT_TRUE(Send(FBMessageType::AL, {"bob"}));
    // The message from the last round is still there, so the new one makes two.
    EXPECT_EQ(backend.inboxes.size(), 2u);
}

// A request the player cancels and one the network fails are tried one at a time. Both must leave
// the inboxes, the cooldown and the achievement untouched, so that the player can try again on the
// same day.
TEST_F(MessagesTest, ACancelledOrFailedRequestSendsNothingAndStartsNoCooldown) {
    for (bool cancel : {true, false}) {
        network.cancelAppRequests = cancel;
        network.failAppRequests = !cancel;
        EXPECT_FALSE(Send(FBMessageType::SL, {"bob"}));
        EXPECT_TRUE(backend.inboxes.empty());
        EXPECT_TRUE(profile().CanSendLife("bob"));
    }
    EXPECT_EQ(events["facebook_sendlife"], 0);
}

TEST_F(MessagesTest, SentLivesCountForTheAchievementAndLogTheReceivers) {
    EXPECT_TRUE(Send(FBMessageType::SL, {"bob", "cat"}));
    // The achievement counts receivers, not requests: one request to two friends gives 2.
    EXPECT_EQ(events["facebook_sendlife"], 2);
    EXPECT_FALSE(profile().CanSendLife("bob"));
    // The log is a request of its own that may still be on its way when Send returns, so it is
    // awaited before it is counted.
    ASSERT_TRUE(RunUntil([&] { return backend.Requests("MessageBoxLog") > 0; }));
    // One entry covers the whole request, with the receivers joined by semicolons in the order
    // given.
    EXPECT_EQ(backend.Requests(R"("TargetIds":"bob;cat")"), 1u);
    EXPECT_EQ(backend.Requests(R"("Action":"send")"), 1u);
}

TEST_F(MessagesTest, PresentsArePaidForOnlyWhenTheirMessagesAreStored) {
    // The present to send is taken from this static field, the good first and then its price for
    // each receiver.
    CostumeButton::costumeInfo = {"m_crown", 100};
    profile()["coins"] = 1000;
    EXPECT_TRUE(Send(FBMessageType::SI, {"bob", "cat"}));
    // Two receivers at 100 each take 200 from the 1000 coins.
    EXPECT_EQ(profile().Count("coins"), 800);
    EXPECT_FALSE(profile().AvailableCostume("m_crown")) << "a present is no rental for the player";
    ASSERT_EQ(backend.inboxes.size(), 2u);
    EXPECT_EQ(Json::parse(backend.inboxes[0].message)["goodId"], "m_crown");
    // The backend takes none of them: nothing is charged and the request failed.
    backend.refuseWrites = true;
    EXPECT_FALSE(Send(FBMessageType::SI, {"bob"}));
    // The charge has to wait for the backend's answer. Had it been made up front, 700 would be
    // left here.
    EXPECT_EQ(profile().Count("coins"), 800);
}

TEST_F(MessagesTest, ThePresentFlowBuysForThePlayerFirstAndSendsToTheOthers) {
    CostumeButton::costumeInfo = {"m_wizard", 100};
    profile()["coins"] = 250;
    // Three people at 100 each are more than the coins: nothing happens.
    ASSERT_TRUE(Run(social->SendPresentTo({"ann", "bob", "cat"}, {})));
    EXPECT_EQ(profile().Count("coins"), 250);
    EXPECT_TRUE(network.appRequests.empty());
    ASSERT_TRUE(Run(social->SendPresentTo({"ann", "bob"}, {})));
    // Ann's own share is bought directly as a rental and does not go through an inbox.
    EXPECT_TRUE(profile().AvailableCostume("m_wizard"));
    // Both shares are paid, one for Ann and one for Bob: 250 - 200 leaves 50.
    EXPECT_EQ(profile().Count("coins"), 50);
    ASSERT_EQ(network.appRequests.size(), 1u);
    // The player is taken out of the receivers, so the network is asked about Bob alone.
    EXPECT_EQ(network.appRequests[0].request.to, std::vector<std::string>{"bob"});
    EXPECT_EQ(network.appRequests[0].request.objectId, social->facebook_og_present);
}

// The messages keep the order of the backend's answer, so the one added last comes first.
TEST_F(MessagesTest, TheInboxReadsEveryKindAndUnknownTypesBecomeNone) {
    backend.AddMessage("ann", "bob", "SL", Stamp(1));
    backend.AddMessage("ann", "cat", "SI", Stamp(2), R"({"goodId":"m_crown"})");
    backend.AddMessage("ann", "bob", "ZZ", Stamp(3));
    backend.AddMessage("bob", "cat", "SL", Stamp(4));  // someone else's
    ASSERT_TRUE(ReadInbox());
    ASSERT_EQ(social->messages.size(), 3u);
    EXPECT_EQ(social->messages[0].msgType, FBMessageType::NA);  // newest first
    // A message of an unknown type still takes its place in the list, but its receiver reads
    // "None" in place of Ann's id.
    EXPECT_EQ(social->messages[0].recevierFbId, "None");
    EXPECT_EQ(social->messages[1].msg.at("goodId"), "m_crown");
    EXPECT_EQ(social->messages[2].senderFbId, "bob");
    EXPECT_EQ(social->messages[2].datecreated, Stamp(1));
    // The second argument narrows the messages to one good, and an empty one leaves the good open.
    EXPECT_TRUE(social->MessagesOf(FBMessageType::NA, "").size() == 1);
    // A damaged answer empties the inbox rather than keep what it was.
    social->CBRequestMessageBox(std::nullopt, std::string("{"));
    EXPECT_TRUE(social->messages.empty());
}

TEST_F(MessagesTest, LivesAreTakenUntilFullTheRestWait) {
    profile()["life"] = 3;
    // Even numbers come from Cat and odd ones from Bob, two lives each.
    for (int i = 0; i < 4; ++i) backend.AddMessage("ann", i % 2 ? "bob" : "cat", "SL", Stamp(i));
    ASSERT_TRUE(ReadInbox());
    ASSERT_TRUE(Run(social->AcceptLives(social->MessagesOf(FBMessageType::SL, ""))));
    // From 3 lives there is room for two up to the limit of 5. The other two messages have to stay
    // both in the list and on the backend, or their lives would be lost.
    EXPECT_EQ(Lives(), 5);
    EXPECT_EQ(social->messages.size(), 2u);
    EXPECT_EQ(backend.InboxSize("ann"), 2u);
    EXPECT_EQ(events["facebook_recievelife"], 2);
    ASSERT_TRUE(RunUntil([&] { return backend.Requests(R"("Action":"confirmed")") > 0; }));
    // The two accepted lives share one log entry.
    EXPECT_EQ(backend.Requests(R"("MsgType":"SL")"), 1u);

    // Full: the alert, and the messages stay.
    ASSERT_TRUE(Settle());
    ASSERT_TRUE(Run(social->AcceptLives(social->MessagesOf(FBMessageType::SL, ""))));
    // The alert opens over some frames, so the page is read only after the panels have settled.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(CurrentPage(), Pages::AlertFullLife);
    EXPECT_EQ(Lives(), 5);
    EXPECT_EQ(backend.InboxSize("ann"), 2u);
    EXPECT_EQ(social->messages.size(), 2u);
}

// Granting depends on the backend's answer for each message and not on the request as a whole: a
// batch may be carried out in part, and a life given for a message that is still stored could be
// collected again.
TEST_F(MessagesTest, AMessageWhoseDeleteFailsIsNeverGrantedTwice) {
    profile()["life"] = 1;
    backend.AddMessage("ann", "bob", "SL", Stamp(1));
    backend.AddMessage("ann", "cat", "SL", Stamp(2));
    // Bob's message is picked out by its date, so Cat's delete in the same batch goes through.
    backend.failingDeletes = {Stamp(1)};
    ASSERT_TRUE(ReadInbox());
    ASSERT_TRUE(Run(social->AcceptLives(social->MessagesOf(FBMessageType::SL, ""))));
    // Only the message the backend confirmed deleted gave its life; the other one waits.
    EXPECT_EQ(Lives(), 2);
    ASSERT_EQ(social->messages.size(), 1u);
    EXPECT_EQ(social->messages[0].senderFbId, "bob");
    // Read and accepted again while the delete still fails: nothing more.
    for (int round = 0; round < 2; ++round) {
        // The read brings Bob's message back because the backend still holds it, so each round
        // tries a real accept again.
        ASSERT_TRUE(ReadInbox());
        ASSERT_EQ(social->messages.size(), 1u);
        ASSERT_TRUE(Run(social->AcceptLives(social->messages)));
        EXPECT_EQ(Lives(), 2);
    }
    // Once the backend deletes it, it is granted, once.
    backend.failingDeletes.clear();
    ASSERT_TRUE(ReadInbox());
    ASSERT_TRUE(Run(social->AcceptLives(social->messages)));
    // The delete now succeeds and Bob's life brings the count from 2 to 3. Accepting the empty
    // list afterwards must add nothing.
    EXPECT_EQ(Lives(), 3);
    ASSERT_TRUE(ReadInbox());
    EXPECT_TRUE(social->messages.empty());
    ASSERT_TRUE(Run(social->AcceptLives(social->messages)));
    EXPECT_EQ(Lives(), 3);
    // Five accepts were run, but the achievement counts the two lives that were really granted.
    EXPECT_EQ(events["facebook_recievelife"], 2);
}

// Puts four presents for different goods into one inbox and accepts them good by good, since a
// costume, an ordinary good and an unknown one are granted in different ways.
TEST_F(MessagesTest, PresentsGrantTheirGoodOnceAndCostumesExtendTheRental) {
    const int days = ProjectParameters::main->costume_day;
    const Engine::DateTime end = Engine::DateTime::Now().AddDays(2);
    profile().costume["m_crown"] = end;
    profile()["spoon"] = 4;
    backend.AddMessage("ann", "bob", "SI", Stamp(1), R"({"goodId":"m_crown"})");
    backend.AddMessage("ann", "cat", "SI", Stamp(2), R"({"goodId":"spoon"})");
    backend.AddMessage("ann", "cat", "SI", Stamp(3), R"({"goodId":"m_pirate"})");
    backend.AddMessage("ann", "cat", "SI", Stamp(4), R"({"goodId":"junk"})");
    ASSERT_TRUE(ReadInbox());
    ASSERT_TRUE(Run(social->AcceptPresents(social->MessagesOf(FBMessageType::SI, "m_crown"))));
    // Running still: the days count from the present end.
    EXPECT_EQ(profile().costume["m_crown"], end.AddDays(days));
    // The other goods' presents are still in the inbox.
    EXPECT_EQ(social->messages.size(), 3u);
    ASSERT_TRUE(Run(social->AcceptPresents(social->MessagesOf(FBMessageType::SI, "spoon"))));
    EXPECT_EQ(profile().Count("spoon"), 5);  // one, whatever the sender paid
    ASSERT_TRUE(Run(social->AcceptPresents(social->MessagesOf(FBMessageType::SI, "m_pirate"))));
    // No rental of this costume existed, so the present starts one.
    EXPECT_TRUE(profile().AvailableCostume("m_pirate"));
    // A good the shop does not sell grants nothing and is left where it is.
    ASSERT_TRUE(Run(social->AcceptPresents(social->MessagesOf(FBMessageType::SI, "junk"))));
    // Looks for the key itself, as an entry created with a count of 0 would also be wrong.
    EXPECT_EQ(profile().inventory.count("junk"), 0u);
    EXPECT_EQ(backend.InboxSize("ann"), 1u);
    // The senders are thanked.
    ASSERT_FALSE(network.appRequests.empty());
    EXPECT_EQ(network.appRequests.back().request.message, "Thank you for the present!");
}

// Presents follow the same rule as lives: without a confirmed delete nothing is granted, and the
// message stays in the list for another try.
TEST_F(MessagesTest, AFailedPresentDeleteGrantsNothing) {
    profile()["spoon"] = 0;
    backend.AddMessage("ann", "bob", "SI", Stamp(1), R"({"goodId":"spoon"})");
    backend.failingDeletes = {Stamp(1)};
    ASSERT_TRUE(ReadInbox());
    ASSERT_TRUE(Run(social->AcceptPresents(social->MessagesOf(FBMessageType::SI, "spoon"))));
    EXPECT_EQ(profile().Count("spoon"), 0);
    EXPECT_EQ(social->messages.size(), 1u);
}

// Answering a request is exempt from the daily cooldown, which would otherwise leave out Bob, who
// already had a life today.
TEST_F(MessagesTest, AnsweringAsksSendsLivesEvenToFriendsServedTodayAndClearsTheAsks) {
    profile().next_send_time["bob"] = Utils::Utils::GetMidnight().ToBinary();  // sent a life today
    backend.AddMessage("ann", "bob", "AL", Stamp(1));
    backend.AddMessage("ann", "bob", "AL", Stamp(2));
    backend.AddMessage("ann", "cat", "AL", Stamp(3));
    ASSERT_TRUE(ReadInbox());
    ASSERT_TRUE(Run(social->AnswerAsks(social->MessagesOf(FBMessageType::AL, ""))));
    ASSERT_EQ(network.appRequests.size(), 1u);
    // The asks are read newest first, as Cat, Bob, Bob. Each sender is named once, at the place of
    // the first mention.
    EXPECT_EQ(network.appRequests[0].request.to, (std::vector<std::string>{"cat", "bob"}));
    // Bob asked twice but gets a single life, while all three asks leave Ann's inbox.
    EXPECT_EQ(backend.InboxSize("bob"), 1u);
    EXPECT_EQ(backend.InboxSize("cat"), 1u);
    EXPECT_EQ(backend.InboxSize("ann"), 0u);
    EXPECT_TRUE(social->MessagesOf(FBMessageType::AL, "").empty());
    EXPECT_EQ(profile().next_send_time["bob"], Utils::Utils::GetMidnight().ToBinary());
    EXPECT_EQ(profile().next_send_time["cat"], Utils::Utils::GetMidnight().ToBinary());
}

// The asks may be deleted only after the lives have gone out. If they went first, a failed request
// would leave the friends without an answer and Ann without the asks.
TEST_F(MessagesTest, AFailedAnswerKeepsTheAsks) {
    backend.AddMessage("ann", "bob", "AL", Stamp(1));
    ASSERT_TRUE(ReadInbox());
    network.failAppRequests = true;
    ASSERT_TRUE(Run(social->AnswerAsks(social->MessagesOf(FBMessageType::AL, ""))));
    EXPECT_EQ(social->MessagesOf(FBMessageType::AL, "").size(), 1u);
    EXPECT_EQ(backend.InboxSize("ann"), 1u);
}

TEST_F(MessagesTest, WhatChangesTheProfileIsSavedToTheCloud) {
    CostumeButton::costumeInfo = {"m_crown", 100};
    profile()["coins"] = 1000;
    profile()["life"] = 3;
    backend.AddMessage("ann", "bob", "SL", Stamp(1));
    backend.AddMessage("ann", "cat", "SI", Stamp(2), R"({"goodId":"spoon"})");
    ASSERT_TRUE(ReadInbox());
    // Each case is a step and the number of cloud saves it must cause. The steps run in order on
    // the same profile, so the counts at the end add up over all of them.
    struct Case {
        const char* what;
        std::function<bool()> act;
        int saves;
    } cases[] = {
        {"a life sent", [&] { return Send(FBMessageType::SL, {"bob"}); }, 1},
        {"a request that failed", [&] { network.failAppRequests = true; Send(FBMessageType::SL, {"cat"}); network.failAppRequests = false; return true; }, 0},
        {"a present sent", [&] { return Send(FBMessageType::SI, {"cat"}); }, 1},
        {"lives accepted", [&] { return Run(social->AcceptLives(social->MessagesOf(FBMessageType::SL, ""))); }, 1},
        {"presents accepted", [&] { return Run(social->AcceptPresents(social->MessagesOf(FBMessageType::SI, "spoon"))); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes the counter's value before the step and compares the difference, so saves made by
        // earlier steps do not matter. The save has to be counted by the time the step returns.
        const int before = backend.cloudSaves;
        ASSERT_TRUE(c.act());
        EXPECT_EQ(backend.cloudSaves - before, c.saves);
    }
    // One accepted life makes 3 into 4. The lives sent to friends are not taken from the player's
    // own.
    EXPECT_EQ(Lives(), 4);
    EXPECT_EQ(profile().Count("spoon"), 1);
}

// The backend confirms a delete whether or not the message was still there: a message brought
// back by an inbox read from before the delete (a second device, a read still on its way) is
// deleted again but never granted again.
TEST_F(MessagesTest, AMessageGrantedOnceIsNotGrantedAgainWhenAStaleReadBringsItBack) {
    profile()["life"] = 1;
    // The second round adds the same two messages with the same dates, which is how a late read
    // would show them.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first read" : "stale read");
        backend.AddMessage("ann", "bob", "SL", Stamp(1));
        backend.AddMessage("ann", "cat", "SI", Stamp(2), R"({"goodId":"spoon"})");
        ASSERT_TRUE(ReadInbox());
        ASSERT_TRUE(Run(social->AcceptLives(social->MessagesOf(FBMessageType::SL, ""))));
        ASSERT_TRUE(Run(social->AcceptPresents(social->MessagesOf(FBMessageType::SI, "spoon"))));
        // The totals are the same in both rounds: 2 lives and 1 spoon. A confirmed delete is
        // therefore not enough to grant something; what was granted has to be remembered apart
        // from the inbox, which is empty after each round.
        EXPECT_EQ(Lives(), 2);
        EXPECT_EQ(profile().Count("spoon"), 1);
        EXPECT_EQ(backend.InboxSize("ann"), 0u);
        EXPECT_TRUE(social->messages.empty());
    }
    // The achievement must not count the repeated message either.
    EXPECT_EQ(events["facebook_recievelife"], 1);
}
