/*
 * Implements the overlay's drawing call as a function that draws nothing.
 */
#include "overlay/hud.h"

void drawHud() {}
