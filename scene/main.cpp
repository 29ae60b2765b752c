// The program takes no arguments, reads nothing and writes nothing: it hands its
// window to the host, which shows it and never returns.
#include "host/host.h"
#include "scene/description.h"

int main() { host::Start(scene::RosefallProject()); }
