// The toolkit's side of a quit request, one per platform.
#pragma once

// Asks the toolkit's main loop to end after the current event; without a running toolkit
// it does nothing.
void leaveMainLoop();
