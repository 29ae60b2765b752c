// The program's one window as the host builds it: Form1, its two picture panels
// and its timer, as fixed data, plus the project handed to the host at start.
#pragma once

#include "host/description.h"
#include "host/host.h"

namespace scene {

const host::WindowDescription& Form1Description();

// The project: Form1's description, and how to create the window object for it.
host::Project RosefallProject();

}  // namespace scene
