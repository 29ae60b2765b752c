// The screen saver rosefall.scr: the same scene as the program, handed to the
// saver's host, which reads what the system asks of it and never returns.
#include "host/win32_saver/saver.h"
#include "scene/description.h"

int main() { host::win32_saver::Start(scene::RosefallProject()); }
