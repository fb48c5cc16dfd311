#include "render/draw_mesh.h"

void drawMesh() {}
