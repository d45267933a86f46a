/*
 * Reads the service settings from JSON text, all or nothing. Read works on a copy of the current
 * settings, checks each recognised member's type as it goes, and replaces the object only after
 * the last check has passed. Text does the checking for the string members.
 */
#include "game/services/service_settings.h"

#include <utility>

#include "engine/json_full.h"

namespace Kestrel {
namespace {

// A missing key succeeds and leaves out as it was, which is how settings absent from the JSON keep
// their current value.
bool Text(const Engine::Json& object, const char* key, std::string& out, std::string* error) {
    if (!object.contains(key)) return true;
    if (!object[key].is_string()) {
        if (error) *error = std::string("\"") + key + "\" must be a text";
        return false;
    }
    out = object[key].get<std::string>();
    return true;
}

}  // namespace

bool ServiceSettings::Read(const std::string& text, std::string* error) {
    Engine::Json j;
    std::string reason;
    if (!Engine::ParseJson(text, j, &reason) || !j.is_object()) {
        // The fallback wording covers text that parses but has another root, such as an array, and
        // so leaves no parser reason.
        if (error) *error = reason.empty() ? "not a JSON object" : reason;
        return false;
    }
    ServiceSettings next = *this;
    if (j.contains("storeLinkPrefix")) {
        const Engine::Json& stores = j["storeLinkPrefix"];
        if (!stores.is_object()) {
            if (error) *error = "\"storeLinkPrefix\" must be an object of store name to prefix";
            return false;
        }
        // The || chain stops at the first failure, so error keeps the message of that member.
        if (!Text(stores, "android", next.storePrefixAndroid, error) || !Text(stores, "amazon", next.storePrefixAmazon, error) ||
            !Text(stores, "ios", next.storePrefixIos, error) || !Text(stores, "desktop", next.storePrefixDesktop, error))
            return false;
    }
    if (j.contains("amazonStore")) {
        if (!j["amazonStore"].is_boolean()) {
            if (error) *error = "\"amazonStore\" must be true or false";
            return false;
        }
        next.amazonStore = j["amazonStore"].get<bool>();
    }
    if (!Text(j, "applicationId", next.applicationId, error) || !Text(j, "fanPage", next.fanPage, error) ||
        !Text(j, "helpDesk", next.helpDesk, error) || !Text(j, "policyBase", next.policyBase, error) ||
        !Text(j, "shareLink", next.shareLink, error) || !Text(j, "leaderboardId", next.leaderboardId, error))
        return false;
    *this = std::move(next);
    return true;
}

}  // namespace Kestrel
