#pragma once
// Fixture notation for blockers, cell layers and special pieces; see element_markers.cpp.
namespace Kestrel::Testing {

// Registers the notation with BoardFixture (once per program; later calls do nothing).
void UseElementMarkers();

}  // namespace Kestrel::Testing
