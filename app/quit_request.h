// Ends the program from inside a callback: the main loop stops after the current
// event, and the process exits with the given status.
#pragma once

void postQuitMessage(int exitCode);

// The status passed to the last postQuitMessage, 0 if none was posted.
int quitExitCode();
