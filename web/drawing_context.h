// The page's drawing context, WebGL's, which the browser may take away and give back.
#pragma once

// Moves the window's drawing space onto the browser's pixel grid; after each start of the
// window's drawing state.
void alignWithBrowserPixels();

// From now on: while the browser has taken the context away, no frame is asked for and the
// page says so; when it gives the context back, the drawing state is made again as at
// start-up and the frames carry on with the settings as they are. After Escape the last
// picture is drawn once more instead.
void watchDrawingContext();
