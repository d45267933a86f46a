#pragma once
// Fixture notation for the bombs, after a colour letter (or as the leading character for the
// uncoloured rainbow):
//   R+  cross bomb      R-  horizontal line bomb      R|  vertical line bomb
//   R%  area bomb       R@  colour bomb               R~  Ladybird
//   U   rainbow (UltraColorBomb)
// BoardAscii reads them back the same way.
namespace Kestrel::Testing {

// Registers the notation with BoardFixture (once per program; later calls do nothing).
void UseBombMarkers();

}  // namespace Kestrel::Testing
