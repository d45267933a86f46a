/*
 * Copies a level's cells and walls into a working set and picks colours, both for the starting
 * pieces and for those generated during play. The constructor ends by assigning the starting
 * colours, so a built field is ready to use. Level colours become board colours through mask_, and
 * chipsCount is kept by board colour.
 */
#include "game/board/field.h"

#include "engine/random.h"
#include "game/utils/utils.h"
#include "game/session/session_assistant.h"

namespace Kestrel {

Field::Field(const LevelProfile& profile)
    : width(profile.width), height(profile.height), colorCount(profile.colorCount), level_(profile.level) {
    for (const auto& s : *profile.slots)
        if (s && !slots.Contains(s->position)) slots.TryAdd(s->position, s->GetClone());
    wall_horizontal = *profile.wall_horizontal;
    wall_vertical = *profile.wall_vertical;
    FirstChipGeneration();
}

void Field::FirstChipGeneration() {
    // Here 0 means a random colour and fixed colours start at 1, so this loop must finish before
    // the next one shifts the numbers down to index mask_.
    for (auto& [position, s] : slots)
        if (s->color_id == 0) s->color_id = NewRandomChip(position);
    for (auto& [position, s] : slots)
        if (s->color_id > 0) s->color_id -= 1;
    if (SessionAssistant* session = SessionAssistant::main) {
        session->RegenColorMask();
        mask_ = session->colorMask;
    } else {
        mask_ = SessionAssistant::ColorMaskFor(level_);
    }
    for (auto& [position, s] : slots) {
        if (s->color_id < 0 || s->color_id >= 6) continue;
        s->color_id = mask_[static_cast<size_t>(s->color_id)];
        IncChipsCount(s->color_id);
    }
}

int32_t Field::NewRandomChip(int2 coord) {
    std::array<int32_t, 6> candidates{};
    int count = 0;
    for (int32_t c = 1; c <= colorCount && count < 6; ++c) candidates[static_cast<size_t>(count++)] = c;
    for (Side side : Utils::Utils::straightSides) {
        // A colour drops out when the next two cells on one side both have it: with four colours
        // and two cells of colour 2 to the left, 1 2 3 4 becomes 1 3 4. Cells still at 0 match no
        // candidate.
        const auto* p = slots.Find(coord + side);
        const auto* q = slots.Find(coord + Utils::Utils::SideOffset(side) * 2);
        if (!p || !q || (*p)->block_type == "Bag" || (*p)->color_id != (*q)->color_id) continue;
        for (int i = 0; i < count; ++i)
            if (candidates[static_cast<size_t>(i)] == (*p)->color_id) {
                for (int j = i; j + 1 < count; ++j) candidates[static_cast<size_t>(j)] = candidates[static_cast<size_t>(j + 1)];
                --count;
                break;
            }
    }
    if (count > 0) return candidates[static_cast<size_t>(Engine::Random::Range(0, count))];
    return Engine::Random::Range(1, colorCount + 1);
}

int32_t Field::BoardColor(int32_t levelColor) const {
    return levelColor >= 0 && levelColor < 6 ? mask_[static_cast<size_t>(levelColor)] : levelColor;
}

int32_t Field::GetNewChipId(int32_t generatorId) {
    // The session may have rebuilt its mask since the board was built (the goal panel does).
    if (SessionAssistant* session = SessionAssistant::main) mask_ = session->colorMask;
    std::array<int32_t, 6> candidates{};
    int count = 0;
    for (int32_t c = 0; c < colorCount && c < 6; ++c)
        if (c != generatorId) candidates[static_cast<size_t>(count++)] = c;
    auto countOf = [&](int32_t c) {
        int32_t board = BoardColor(c);
        return board >= 0 && board < 6 ? chipsCount[static_cast<size_t>(board)] : 0;
    };
    int64_t sum = 0;
    for (int i = 0; i < count; ++i) sum += countOf(candidates[static_cast<size_t>(i)]);
    int64_t total = 0;
    // A candidate weighs the sum less its own count, so rare colours weigh more. Counts 5, 3 and 2
    // give weights 5, 7 and 8 out of 20, and a draw of 6 lands on the second.
    for (int i = 0; i < count; ++i) total += sum - countOf(candidates[static_cast<size_t>(i)]);
    if (total > 0 && total <= INT32_MAX) {
        int64_t r = Engine::Random::Range(0, static_cast<int>(total));
        int64_t running = 0;
        for (int i = 0; i < count; ++i) {
            running += sum - countOf(candidates[static_cast<size_t>(i)]);
            if (running > r) return candidates[static_cast<size_t>(i)];
        }
    }
    // Reached when the weights add up to 0, as with no counted pieces or a single candidate; the
    // choice is then even.
    if (count == 0) return 0;
    return candidates[static_cast<size_t>(Engine::Random::Range(0, count))];
}

void Field::IncChipsCount(int32_t id) {
    if (id >= 0 && id < 6) chipsCount[static_cast<size_t>(id)] += 1;
}

void Field::DecChipsCount(int32_t id) {
    if (id >= 0 && id < 6) chipsCount[static_cast<size_t>(id)] -= 1;
}

}  // namespace Kestrel
