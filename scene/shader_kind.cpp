#include "scene/shader_kind.h"

// Literals in a header could be emitted once per translation unit; these arrays exist once.
const char kPlainShaderName[] = "Plain";
const char kFlatShaderName[] = "Flat";
const char kGouraudShaderName[] = "Gouraud";
const char kPhongShaderName[] = "Phong";
const char kNormalMapShaderName[] = "Normal Map";
const char kLightDirectionShaderName[] = "Light Direction Map";
