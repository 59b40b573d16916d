#pragma once

// The library's own map cursors, drawn in code and registered as the cursor resources
// "KMapZoomUpDn" to "KMapEditGrabNE". A resource the program registered under one of these
// names before is kept.
void RegisterMapCursorResources();
