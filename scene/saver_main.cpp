// The screen-saver hack: the program's scene, drawn into the window that the
// xscreensaver daemon gives it. Its own platform layer reads the arguments,
// runs the scene on the shared session and never returns.
#include <span>

#include "host/x11saver/saver.h"
#include "scene/description.h"

int main(int argc, char** argv) {
  host::saver::Start(scene::RosefallProject(), std::span<char* const>(argv + 1, static_cast<std::size_t>(argc - 1)));
}
