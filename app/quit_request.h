// Ends the program from inside a callback: the main loop stops after the current
// event, and the process exits with the given status.
#pragma once

// Records the request; when the toolkit runs, also asks its main loop to end. Without a
// toolkit (a replay of input with no window) only the record is kept.
void postQuitMessage(int exitCode);

// Whether postQuitMessage has been called.
bool quitRequested();

// The status passed to the last postQuitMessage, 0 if none was posted.
int quitExitCode();
