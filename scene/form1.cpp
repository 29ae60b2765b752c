#include "scene/form1.h"

namespace scene {

void Form1::Activate() { rain::SeedDrops(tables_, window_, random_); }

void Form1::Click() { host::End(); }

// The window owning Timer1 and the global reference Form1 are this one window.
void Form1::Timer() { rain::RainTick(tables_, {.self = window_, .form1 = window_}, random_); }

std::unique_ptr<host::Form> CreateForm1(host::Services& services) { return std::make_unique<Form1>(services); }

}  // namespace scene
