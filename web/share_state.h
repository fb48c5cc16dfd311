// The state a learner can pass on: the page's address with the settings and the pinned
// pixel in its query (app/share_link.h), and beside it the snapshot tool's command for the
// same picture. A link's query is read once, at load.
#pragma once

// Restores the settings and the pin of the link the page was opened with; a query that
// cannot be read is named on the page and the load values stay. Before the first frame.
void applyPageLink();

// After a frame, or a pin's change with no frame to come: the link and the command, where
// they changed. The copy button and the button that starts again work from now on.
void showShareState();
void watchShareAndRestart();
