// The friends panels as the shipped pages build them: the friend pickers, the level scores, the
// tournament ranking, the inbox rows and badges, the map's avatars and the pictures they show.
#include <httplib.h>

#include <atomic>

#include "engine/content_assistant.h"
#include "engine/game_object.h"
#include "engine/picture.h"
#include "engine/rendering.h"
#include "engine/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "game/board/level_profile.h"
#include "game/map/map_friend.h"
#include "game/shell/page_names.h"
#include "game/social/fb_friend.h"
#include "game/social/fb_friend_tab.h"
#include "game/social/game_friend.h"
#include "game/social/message_box_child.h"
#include "game/social/message_new_mask.h"
#include "game/social/rank_friend.h"
#include "game/social/web_texture_cache_assistant.h"
#include "game/utils/utils.h"
#include "tests/social/social_fixture.h"

using namespace Kestrel;
using namespace SocialTests;

namespace {
// Collects the T components under root whose object is active up the whole hierarchy and is not
// being destroyed, in the order the search returns them. A null root gives an empty vector, so a
// poll may call this before its panel can be found.
template <class T>
std::vector<T*> Shown(Engine::GameObject* root) {
    std::vector<T*> all, out;
    if (root) root->GetComponentsInChildren(all, false);
    // A row can still be found after its destruction has been asked for. Without the
    // IsDestroying() test a list that has just been rebuilt would count its old rows beside the
    // new ones.
    for (T* c : all)
        if (c->gameObject->activeInHierarchy() && !c->gameObject->IsDestroying()) out.push_back(c);
    return out;
}

// Returns null when no panel has that name, which Shown() takes as an empty panel.
Engine::GameObject* Panel(const char* name) {
    CPanel* p = UIAssistant::main->FindPanel(name);
    return p ? p->gameObject : nullptr;
}

// Signs ann in with two friends known to the backend, bob at level 4 and cat at level 2. The tests
// count on both being in the social tables and on bob coming before cat in the lists.
class PanelsTest : public SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        SignInAs("ann");
        // The backend's answers have to be in place before PreProcessUsers() runs, because that
        // run is what brings the friends' data into the tables.
        backend.gameInfo["bob"] = {{"FbId", "bob"}, {"CurrentLevel", "4"}};
        backend.gameInfo["cat"] = {{"FbId", "cat"}, {"CurrentLevel", "2"}};
        ASSERT_TRUE(Run(social->PreProcessUsers()));
    }
    // Opens a page and returns true once it has come to rest. It settles first so that a page
    // change still under way cannot mix with this one, and gives up at once if the asked page did
    // not become the current one.
    bool Show(const char* page) {
        if (!Settle()) return false;
        UIAssistant::main->ShowPage(page, true, true);
        if (CurrentPage() != page) return false;
        // The condition never holds, so this runs frames up to the limit of 30 and its result is
        // ignored. It gives the page time to fill its lists before the last Settle().
        RunUntil([] { return false; }, 30);
        return Settle();
    }
    // The keys of the rows visible in the friend picker, in display order. The tests compare whole
    // vectors, so a wrong order fails just as a missing row does.
    std::vector<std::string> PickerRows() {
        std::vector<std::string> ids;
        for (FBFriend* row : Shown<FBFriend>(Panel(Pages::FbSendLives))) ids.push_back(row->key);
        return ids;
    }
};
}  // namespace

TEST_F(PanelsTest, TheSendPickerLeavesOutFriendsServedTodayAndDropsThoseJustServed) {
    // Midnight as the next send time marks cat as served for today. That leaves bob as the one
    // row, and sending to him must then empty the list.
    profile().next_send_time["cat"] = Utils::Utils::GetMidnight().ToBinary();
    ASSERT_TRUE(Show(Pages::FbSendLives));
    EXPECT_EQ(PickerRows(), std::vector<std::string>{"bob"});
    ASSERT_TRUE(FBFriendTab::main);
    EXPECT_EQ(FBFriendTab::main->SelectedIds(), std::vector<std::string>{"bob"});  // rows start selected
    FBFriendTab::main->SendLives();
    // Both conditions are awaited together, since the recorded request and the removal of bob's
    // row need not happen in the same frame.
    ASSERT_TRUE(RunUntil([&] { return !network.appRequests.empty() && PickerRows().empty(); }));
    EXPECT_EQ(network.appRequests[0].request.to, std::vector<std::string>{"bob"});

    // The ask tab lists whom the player may ask today; "select all" follows and sets the rows.
    FBFriendTab::main->ShowTab(FBFriendTab::TabType::AskLives);
    // The wait tests main for null on every poll before reading through it. Two rows are expected
    // because cat's next send time holds back sending to her, not asking her.
    ASSERT_TRUE(RunUntil([&] { return FBFriendTab::main && FBFriendTab::main->tabType == FBFriendTab::TabType::AskLives &&
                                       PickerRows().size() == 2; }));
    FBFriendTab::main->ToggleSelectAll(false);
    EXPECT_TRUE(FBFriendTab::main->SelectedIds().empty());
    ASSERT_TRUE(FBFriendTab::main->selectAll);
    EXPECT_FALSE(FBFriendTab::main->selectAll->isOn);
    // Rows come as bob, cat, so index 1 is cat. Selecting that single row after everything was
    // cleared shows that SelectedIds() follows the rows themselves and not the "select all"
    // toggle.
    FBFriendTab::main->Rows()[1]->selected->SetIsOn(true);
    EXPECT_EQ(FBFriendTab::main->SelectedIds(), std::vector<std::string>{"cat"});
    FBFriendTab::main->ToggleSelectAll(true);
    EXPECT_TRUE(FBFriendTab::main->selectAll->isOn);
}

TEST_F(PanelsTest, ThePresentPickerOffersThePlayerTooUnchosen) {
    ASSERT_TRUE(Show(Pages::Gift));
    std::vector<std::string> ids;
    // A "+" after the key marks a selected row, so one comparison covers who is listed, in what
    // order and who starts chosen. The player comes first and without the mark.
    for (FBFriend* row : Shown<FBFriend>(Panel(Pages::Gift))) ids.push_back(row->key + (row->IsSelected() ? "+" : ""));
    EXPECT_EQ(ids, (std::vector<std::string>{"ann", "bob+", "cat+"}));
}

// Puts bob, ann and the five companions on level 3 and reads the popup's rows back as text. Cat
// has no score there and so must not appear.
TEST_F(PanelsTest, LevelScoresListEveryoneWithAScoreBestFirst) {
    auto level = std::make_shared<LevelProfile>();
    level->level = 3;
    // The popup shows the scores of the level held in this global, so it has to be set before the
    // page opens.
    LevelProfile::main = level;
    profile().SetScore(3, 1234);
    social->gameusers.Find("bob")->Scores()[3] = 5000;
    // Companion "0" gets 100 and companion "4" gets 500, so best first lists them from "4" down to
    // "0", below ann's 1234.
    for (int i = 0; i < 5; ++i) social->gameusers.Find(std::to_string(i))->Scores()[3] = 100 * (i + 1);
    // Bob counts as served today, so his row must carry the sent icon in place of the send button.
    profile().next_send_time["bob"] = Utils::Utils::GetMidnight().ToBinary();
    ASSERT_TRUE(Show(Pages::LevelSelectedPopup));
    std::vector<std::string> rows;
    // Each row becomes key:score, followed by " send" or " sent" when that button or icon is on.
    // Ann's row is expected with neither, as the player does not send lives to herself.
    for (GameFriend* row : Shown<GameFriend>(Panel(Pages::LevelSelectedPopup)))
        rows.push_back(row->key + ":" + row->txtScore->text + (row->bntSend->gameObject->activeSelf() ? " send" : "") +
                       (row->bntSentIcon->activeSelf() ? " sent" : ""));
    EXPECT_EQ(rows, (std::vector<std::string>{"bob:5000 sent", "ann:1234", "4:500 send", "3:400 send", "2:300 send", "1:200 send",
                                              "0:100 send"}));
    // A companion's button leads to the friends' lives.
    Shown<GameFriend>(Panel(Pages::LevelSelectedPopup))[2]->Send();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(CurrentPage(), Pages::FbSendLives);
    // The selected level is global state and would otherwise stay set for the tests that run after
    // this one.
    LevelProfile::main.reset();
}

TEST_F(PanelsTest, TheRankingShowsPlacesAndIconsForTheTopOnlyAndScrollsToThePlayer) {
    // Emptying the table removes bob, cat and the companions, so the places depend on the fifteen
    // people added below and nobody else.
    social->gameusers.Clear();
    for (int i = 1; i <= 14; ++i) {
        Users u;
        u.fbUser.id = "p" + std::to_string(i);
        u.fbUser.name = "Player " + std::to_string(i);
        // Entry 0 holds the running turn's score. p1 gets 9900, p11 gets 8900 and p12 gets 8800,
        // so ann's 8850 falls between the last two and takes place 12, index 11.
        u.Scores()[0] = 10000 - 100 * i;
        social->gameusers.Set(u.fbUser.id, u);
    }
    // Clear() dropped the player as well, so she is put back with her network data. Her score is
    // set through the profile and not in this record.
    Users me;
    me.fbUser = *social->fbusers.Find("ann");
    social->gameusers.Set("ann", me);
    profile().SetScore(0, 8850, true);  // twelfth
    ASSERT_TRUE(Show(Pages::Tournament));
    ASSERT_TRUE(RunUntil([&] { return Shown<RankFriend>(Panel(Pages::Tournament)).size() > 0; }));
    std::vector<RankFriend*> rows;
    Panel(Pages::Tournament)->GetComponentsInChildren(rows, false);
    ASSERT_EQ(rows.size(), 15u);
    // Joins the names of the active icons under the row. No icon gives an empty string, and two at
    // once would give a joined name that fails the comparison.
    auto icon = [](RankFriend* r) {
        std::string shown;
        for (int i = 0; i < r->rankIcons->childCount(); ++i)
            if (r->rankIcons->GetChild(i)->gameObject->activeSelf()) shown += r->rankIcons->GetChild(i)->gameObject->name;
        return shown;
    };
    EXPECT_EQ(rows[0]->txtRank->text, "#1");
    EXPECT_EQ(icon(rows[0]), "#1");
    EXPECT_EQ(icon(rows[2]), "#3");
    RankFriend* mine = rows[11];
    EXPECT_EQ(mine->key, "ann");
    EXPECT_EQ(mine->txtRank->text, "#12");
    EXPECT_EQ(mine->txtScore->text, "8850");
    EXPECT_EQ(icon(mine), "");
    // The player's row is in view.
    auto* group = mine->gameObject->GetComponent<Engine::CanvasGroup>();
    // A row's CanvasGroup tells whether it is in view: rows scrolled out have alpha 0 but still
    // exist, which is why fifteen were found. The first row at 0 and the player's above 0 together
    // prove that the list scrolled.
    ASSERT_TRUE(group);
    EXPECT_GT(group->alpha, 0.f);
    EXPECT_EQ(rows[0]->gameObject->GetComponent<Engine::CanvasGroup>()->alpha, 0.f);
}

TEST_F(PanelsTest, InboxRowsShowTheirKindAndBadgesTheirs) {
    // The two SI messages carry the same good and must merge into one row with count 2. The QQ
    // type is unknown to the game, so that message gets no row but stays in the message list for
    // the badge checks below.
    backend.AddMessage("ann", "bob", "AL", "2026-03-10T09:00:00.000Z");
    backend.AddMessage("ann", "cat", "SI", "2026-03-10T09:01:00.000Z", R"({"goodId":"m_crown"})");
    backend.AddMessage("ann", "cat", "SI", "2026-03-10T09:02:00.000Z", R"({"goodId":"m_crown"})");
    backend.AddMessage("ann", "bob", "QQ", "2026-03-10T09:03:00.000Z");
    ASSERT_TRUE(Show(Pages::MessageBox));
    ASSERT_TRUE(RunUntil([&] { return !social->messages.empty() && !Shown<MessageBoxChild>(Panel(Pages::MessageBox)).empty(); }));
    std::vector<std::string> rows;
    for (MessageBoxChild* row : Shown<MessageBoxChild>(Panel(Pages::MessageBox)))
        rows.push_back(row->gameObject->name + ":" + row->txtNewCount->text + ":" + row->txtMsg->text + ":" + row->bntText->text);
    EXPECT_EQ(rows, (std::vector<std::string>{"Asks:1:Friends need lives:Send", "Present_m_crown:2:Presents from friends:Accept"}));
    MessageBoxChild* presents = Shown<MessageBoxChild>(Panel(Pages::MessageBox))[1];
    // Both presents come from cat, and two icons are still expected.
    int icons = 0;
    for (auto& i : presents->Icons) icons += i->gameObject->activeSelf();
    EXPECT_EQ(icons, 2);
    // The row holds one child for each good it can show, and just the child named after the
    // present's good id may be on.
    for (int i = 0; i < presents->Items->childCount(); ++i) {
        Engine::GameObject* item = presents->Items->GetChild(i)->gameObject;
        EXPECT_EQ(item->activeSelf(), item->name == "m_crown");
    }
    // Accepting takes the row away; the other stays.
    presents->ButtonAction();
    // The condition reads the row through the pointer taken earlier, so accepting must switch the
    // row off and not free it while the test waits.
    ASSERT_TRUE(RunUntil([&] { return !presents->gameObject->activeSelf(); }));
    EXPECT_TRUE(profile().AvailableCostume("m_crown"));
    EXPECT_EQ(Shown<MessageBoxChild>(Panel(Pages::MessageBox)).size(), 1u);

    // Badges: any message, presents of one good, one type.
    struct Case {
        FBMessageType type;
        const char* good;
        bool shown;
    };
    // The badge is a plain local object. Applies() is called directly after its two fields are
    // set, so no page has to be open.
    MessageNewMask badge;
    // After the accept, the AL message and the unknown one remain. Hence the badge for any message
    // and the AL badge are lit, SL never had a message, and the m_crown presents are gone.
    for (const Case& c : {Case{FBMessageType::NA, "", true}, Case{FBMessageType::AL, "", true}, Case{FBMessageType::SL, "", false},
                          Case{FBMessageType::SI, "m_crown", false}}) {
        badge.msgType = c.type;
        badge.goodId = c.good;
        EXPECT_EQ(badge.Applies(), c.shown) << static_cast<int>(c.type);
    }
    // The message of no known type counts for the badge of any message alone.
    social->messages.erase(std::remove_if(social->messages.begin(), social->messages.end(),
                                          [](const MessageBox& m) { return m.msgType != FBMessageType::NA; }),
                           social->messages.end());
    badge.msgType = FBMessageType::NA;
    EXPECT_TRUE(badge.Applies());
}

namespace {
// A picture server: every picture a 2 x 2 PNG, the first `failures` answers refused.
class PictureServer {
public:
    // Binds and starts the server before returning, so Url() is usable as soon as the object
    // exists. The first failures requests are answered with status 503 and the later ones with the
    // picture.
    explicit PictureServer(int failures = 0) : failures_(failures) {
        server_.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
            // The delay keeps a download under way for a while, so that a second request for the
            // same picture can be made before the first is answered.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // The counter is read before it is raised: with failures 3, requests 0, 1 and 2 are
            // refused and request 3 gets the picture. Refused requests count as served too.
            if (served_++ < failures_) {
                res.status = 503;
                return;
            }
            res.set_content(Png(), "image/png");
        });
        // One request a connection: the server stops without waiting out kept-alive clients.
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        // listen_after_bind() blocks until the server is stopped and therefore needs its own
        // thread. The port was bound before this, on the calling thread, so it is already known
        // here. The loop below waits until the server runs, so that stop() in the destructor finds
        // a running one.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() has to come first, as it makes the listening call return so that join() can finish.
    // Leaving the thread unjoined would end the program when thread_ is destroyed.
    ~PictureServer() {
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + name + ".png"; }
    int served() const { return served_; }

    // A 2 x 2 PNG, as zlib and the PNG layout make one.
    static std::string Png() {
        static const unsigned char bytes[] = {
            0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
            0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x11, 0x49,
            0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xa8, 0x88, 0x5a, 0xf0, 0x1f, 0x84, 0x19, 0x60, 0x0c, 0x00, 0x54, 0x40, 0x09,
            0xc5, 0x19, 0xa6, 0x6f, 0x8a, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
        // The length is passed explicitly because the bytes contain zeros, and a string built from
        // the pointer alone would stop at the first one.
        return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    // Raised on the server's threads and read by the test's thread, hence atomic.
    std::atomic<int> served_{0};
    int failures_ = 0;
};
}  // namespace

TEST_F(SocialTest, TwoAskersOfOnePictureShareOneDownload) {
    PictureServer pictures;
    WebTextureCacheAssistant* cache = WebTextureCacheAssistant::main;
    ASSERT_TRUE(cache);
    std::vector<std::shared_ptr<const Engine::Picture>> got;
    auto keep = [&got](std::shared_ptr<const Engine::Picture> p) { got.push_back(p); };
    // Both requests are made before any frame runs, so the second one meets the first download
    // still unfinished and has to join it.
    cache->Fetch(pictures.Url("ann"), keep);
    cache->Fetch(pictures.Url("ann"), keep);
    ASSERT_TRUE(RunUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(cache->downloadsStarted, 1);
    ASSERT_TRUE(got[0]);
    // This compares pointers: both callers must receive the same Picture object and not two
    // decoded copies.
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(got[0]->width, 2);
    EXPECT_TRUE(Engine::Pictures::Find(Engine::Pictures::NameOf(pictures.Url("ann"))));
    // Cached for the run: no download again.
    cache->Fetch(pictures.Url("ann"), keep);
    // No frames run between the Fetch() and this check, so a cached picture has to reach the
    // callback before Fetch() returns. The empty URL below is held to the same rule and delivers a
    // null picture.
    EXPECT_EQ(got.size(), 3u);
    EXPECT_EQ(cache->downloadsStarted, 1);
    // No URL: nothing, at once.
    cache->Fetch("", keep);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_FALSE(got[3]);
}

TEST_F(SocialTest, APictureIsTriedFourTimesThenTheCallerKeepsItsPlaceholder) {
    // Three refusals let the fourth and last try succeed, and four refusals use up the tries. The
    // server must see four requests in both rounds, while a picture arrives in the first round
    // alone.
    for (int failures : {3, 4}) {
        PictureServer pictures(failures);
        WebTextureCacheAssistant* cache = WebTextureCacheAssistant::main;
        // The optional tells "not answered yet" from "answered with a null picture", which is the
        // result expected after the fourth refusal.
        std::optional<std::shared_ptr<const Engine::Picture>> got;
        // The name differs in each round, so the picture cached in the first cannot answer the
        // second. The callback writes to a local variable, and the wait below keeps that variable
        // alive until the answer is in.
        cache->Fetch(pictures.Url("bob" + std::to_string(failures)), [&got](std::shared_ptr<const Engine::Picture> p) { got = p; });
        ASSERT_TRUE(RunUntil([&] { return got.has_value(); }));
        EXPECT_EQ(pictures.served(), 4);
        EXPECT_EQ(bool(*got), failures < 4) << failures << " failures";
    }
}

TEST_F(PanelsTest, MapAvatarsShowTheRightFrameAndPictureAndCycleRentedCostumes) {
    PictureServer pictures;
    // Takes a map icon from the content pool and shows it for one person. key and userinfo must be
    // set before Show(), and userinfo is taken here, so changes to the fbusers entry have to be
    // made before this call.
    auto avatar = [&](const std::string& id) {
        Engine::GameObject* icon = Engine::ContentAssistant::main->GetItem("MapMe");
        MapFriend* face = icon ? icon->GetComponent<MapFriend>() : nullptr;
        EXPECT_TRUE(face);
        face->key = id;
        face->userinfo = *social->fbusers.Find(id);
        face->Show();
        return face;
    };
    auto shownCostume = [](MapFriend* f) {
        std::string shown;
        for (int i = 0; i < f->costumesTab->childCount(); ++i)
            if (f->costumesTab->GetChild(i)->gameObject->activeSelf()) shown += f->costumesTab->GetChild(i)->gameObject->name;
        return shown;
    };
    // A friend with a picture: the friend's frame, the silhouette until the picture is in.
    social->fbusers.Find("cat")->img_url = pictures.Url("cat");
    // Both the picture URL and this flag are needed: with is_silhouette set, the avatar shows a
    // companion's picture, as bob's does below.
    social->fbusers.Find("cat")->is_silhouette = false;
    MapFriend* cat = avatar("cat");
    EXPECT_FALSE(cat->bg_me->activeSelf());
    EXPECT_TRUE(cat->bg_friend->activeSelf());
    EXPECT_FALSE(cat->costumesTab->gameObject->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return cat->picture->sprite == Engine::Pictures::NameOf(pictures.Url("cat")); }));
    // A friend with the network's silhouette: a companion's picture.
    MapFriend* bob = avatar("bob");
    EXPECT_NE(std::find(social->npc_icon.begin(), social->npc_icon.end(), bob->picture->sprite), social->npc_icon.end());
    // The frame takes the given order and the picture the next one, 96 and 97, so the picture is
    // drawn over its frame.
    bob->SetSortingLayer(96);
    EXPECT_EQ(bob->bg_friend->GetComponent<Engine::SpriteRenderer>()->sortingOrder, 96);
    EXPECT_EQ(bob->picture->sortingOrder, 97);

    // The player: one rented costume shows all the time; an expired one never.
    const Engine::DateTime now = Engine::DateTime::Now();
    // The bunny costume ran out a day ago and must be left out, which leaves the crown as the only
    // one to show.
    profile().costume = {{"m_crown", now.AddDays(3)}, {"m_bunny", now.AddDays(-1)}};
    MapFriend* me = avatar("ann");
    EXPECT_TRUE(me->bg_me->activeSelf());
    EXPECT_EQ(shownCostume(me), "m_crown");
    // Seven seconds cover two turns of three seconds, so a lone costume that was wrongly cycled
    // would have had time to change or vanish.
    game->RunSeconds(7);
    EXPECT_EQ(shownCostume(me), "m_crown");
    // Three: they take turns every three seconds, the second one first.
    profile().costume = {{"m_crown", now.AddDays(3)}, {"m_wizard", now.AddDays(3)}, {"m_pirate", now.AddDays(3)}};
    // A new avatar is made because the costumes are taken from the profile when it is shown.
    me = avatar("ann");
    ASSERT_EQ(me->costumes.size(), 3u);
    std::vector<std::string> seen{shownCostume(me)};
    for (int turn = 0; turn < 3; ++turn) {
        // Slightly more than one turn, so each step crosses one change. The excess adds up to 0.15
        // seconds over three steps, far too little to skip a turn.
        game->RunSeconds(3.05f);
        seen.push_back(shownCostume(me));
    }
    // The expected names are taken from the avatar's own costume list, so the test does not depend
    // on how the profile orders them. The indexes run 1, 2, 0, 1.
    EXPECT_EQ(seen, (std::vector<std::string>{me->costumes[1], me->costumes[2], me->costumes[0], me->costumes[1]}));
}
