/*
 * Stores the process's one settings object.
 */
#include "app/settings.h"

// Constant-initialised, so other files' static initialisers never see it unset.
constinit SceneSettings g_settings = kLoadSettings;
