#pragma once
// The bomb kinds as piece kinds: line and cross bombs (one kind per direction template), the
// area bomb, the colour bomb, the rainbow and the Ladybird.
namespace Kestrel {

void RegisterBombKinds();

}  // namespace Kestrel
