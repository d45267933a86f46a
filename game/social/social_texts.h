#pragma once
// The English texts the social pages get at run time (the pages' own texts are in their files).
namespace Kestrel::SocialTexts {

// A podium place's level: "Level 12".
inline constexpr const char levelPrefix[] = "Level ";
// A place in a ranking: "#3".
inline constexpr const char rankPrefix[] = "#";
// The tournament's time left on the map button and the tournament page: "Ends in 2d 04:05:06".
inline constexpr const char endsInPrefix[] = "Ends in ";
inline constexpr const char daySuffix[] = "d ";
// The tournament page's play hint: "60 seconds to score as much as you can".
inline constexpr const char playTimeSuffix[] = " seconds to score as much as you can";

}  // namespace Kestrel::SocialTexts
