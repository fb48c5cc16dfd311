#include "overlay/draw_text.h"

#include <GL/freeglut.h>

void drawText(const char* text, float x, float y) {
    if (text == nullptr || *text == '\0') {
        return;
    }
    const GLboolean blendWasEnabled = glIsEnabled(GL_BLEND);
    // With the default blend function this changes no pixel.
    glEnable(GL_BLEND);
    // The raster colour is latched from the current colour when the position is set.
    glColor3f(0.0f, 0.0f, 0.0f);
    glRasterPos2f(x, y);
    for (const char* c = text; *c != '\0'; ++c) {
        glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, static_cast<unsigned char>(*c));
    }
    if (!blendWasEnabled) {
        glDisable(GL_BLEND);
    }
}
