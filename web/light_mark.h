// The light's marker over the picture: where a click would have to land to put the light
// where it is, labelled with its z.
#pragma once

// After a frame: moves the marker where the light went.
void showLightMark();
