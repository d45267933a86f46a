#include "game/social/friend_rows.h"

#include <algorithm>
#include <map>

#include "engine/game_object.h"
#include "engine/json_full.h"
#include "engine/log.h"
#include "engine/picture.h"
#include "engine/rendering.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/world.h"
#include "game/shell/page_table.h"
#include "game/social/social_assistant.h"
#include "game/social/web_texture_cache_assistant.h"

namespace Kestrel::FriendRows {
namespace {
// A companion's picture for someone without one, drawn once per person so that it stays the
// same wherever the person shows.
std::string StandIn(const std::string& id) {
    static std::map<std::string, std::string> drawn;
    const SocialAssistant* social = SocialAssistant::main;
    if (!social) return {};
    auto it = drawn.find(id);
    // A draw that gave an empty name does not count, so that person gets another draw next time.
    if (it != drawn.end() && !it->second.empty()) return it->second;
    return drawn[id] = social->RandomNpcIcon();
}

std::string CompanionPicture(const std::string& id) {
    const SocialAssistant* social = SocialAssistant::main;
    if (!social) return {};
    for (size_t i = 0; i < social->npc_icon.size(); ++i)
        if (id == std::to_string(i)) return social->npc_icon[i];
    return StandIn(id);
}

// The sprite to show at once, and the URL whose picture replaces it when it arrives ("" for none).
std::pair<std::string, std::string> PictureOf(const FBUserInfo& person) {
    if (person.friendtype == FriendType::NPC) return {CompanionPicture(person.id), ""};
    if (person.img_url.empty() || person.is_silhouette) return {StandIn(person.id), ""};
    if (WebTextureCacheAssistant* cache = WebTextureCacheAssistant::main; cache && cache->imageCache.count(person.img_url))
        return {Engine::Pictures::NameOf(person.img_url), ""};
    return {"", person.img_url};
}

template <class Part>
void Show(Part* part, const FBUserInfo& person) {
    if (!part) return;
    auto [now, url] = PictureOf(person);
    if (!now.empty()) part->sprite = now;
    if (url.empty()) return;
    WebTextureCacheAssistant* cache = WebTextureCacheAssistant::main;
    if (!cache) return;
    // Until the download is in, the placeholder of the row (or avatar) stays.
    const Engine::Ref<Part> target(part);
    // The answer may come after the row is destroyed, so the callback holds a Ref and checks it; a
    // null picture leaves the placeholder.
    cache->Fetch(url, [target, url](std::shared_ptr<const Engine::Picture> picture) {
        if (Part* p = target.get(); p && picture) p->sprite = Engine::Pictures::NameOf(url);
    });
}
}  // namespace

Engine::GameObject* Make(const Engine::Json& rowTemplate, Engine::RectTransform* grid) {
    if (!grid) return nullptr;
    std::string why;
    Engine::GameObject* row = PageTable::BuildElement(rowTemplate, grid, &why);
    if (!row) Engine::Log::Warning("a friends row cannot be built: " + why);
    return row;
}

int Clear(Engine::RectTransform* grid) {
    if (!grid) return 0;
    const int count = grid->childCount();
    // Destruction waits for the end of the frame, so the indexes stay put while the loop runs.
    for (int i = 0; i < count; ++i) Engine::Destroy(grid->GetChild(i)->gameObject);
    return count;
}

int Count(Engine::RectTransform* grid) { return grid ? grid->childCount() : 0; }

void Layout(Engine::RectTransform* grid, float spacing, bool sideways) {
    if (!grid) return;
    float at = 0;
    for (Engine::Transform* child : grid->children()) {
        auto* row = dynamic_cast<Engine::RectTransform*>(child);
        if (!row || !row->gameObject->activeSelf()) continue;
        if (sideways) {
            row->anchorMin = {0, 0};
            row->anchorMax = {0, 1};
            row->pivot = {0, 0.5f};
            row->anchoredPosition = {at, 0};
            at += row->sizeDelta.x + spacing;
        } else {
            row->anchorMin = {0, 1};
            row->anchorMax = {1, 1};
            row->pivot = {0.5f, 1};
            // Offsets go down from the top edge, hence the minus: with rows 60 high and spacing 8,
            // the first is at 0 and the second at -68.
            row->anchoredPosition = {0, -at};
            at += row->sizeDelta.y + spacing;
        }
    }
    // Takes off the gap after the last row: two rows of 60 with spacing 8 leave at = 136 and a
    // length of 128. With no active row and the same spacing the result would be -8, so it stops
    // at 0.
    const float length = std::max(0.f, at - spacing);
    if (sideways) {
        grid->anchorMin = {0, 0};
        grid->anchorMax = {0, 1};
        grid->pivot = {0, 0.5f};
        grid->sizeDelta.x = length;
    } else {
        grid->anchorMin = {0, 1};
        grid->anchorMax = {1, 1};
        grid->pivot = {0.5f, 1};
        grid->sizeDelta.y = length;
    }
    if (Engine::Transform* parent = grid->parent())
        if (auto* scroll = parent->gameObject->GetComponent<Engine::ScrollRect>()) scroll->SetOffset(0);
}

void ShowPicture(Engine::Image* image, const FBUserInfo& person) { Show(image, person); }
void ShowPicture(Engine::SpriteRenderer* sprite, const FBUserInfo& person) { Show(sprite, person); }

bool ReadTemplate(const Engine::Json& params, Engine::Json& out, std::string* error) {
    auto it = params.find("row");
    if (it == params.end() || !it->is_object()) {
        if (error) *error = "needs a row template (an element) under \"row\"";
        return false;
    }
    out = *it;
    return true;
}

}  // namespace Kestrel::FriendRows
