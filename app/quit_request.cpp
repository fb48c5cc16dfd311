/*
 * Keeps the quit record, written before leaveMainLoop so that it stands even without a toolkit.
 */
#include "app/quit_request.h"

#include "app/leave_main_loop.h"

namespace {

int s_exitCode = 0;
bool s_quitRequested = false;

}  // namespace

void postQuitMessage(int exitCode) {
    s_exitCode = exitCode;
    s_quitRequested = true;
    leaveMainLoop();
}

bool quitRequested() {
    return s_quitRequested;
}

int quitExitCode() {
    return s_exitCode;
}
