// The page's events as the browser delivers them to the program.
#pragma once

namespace host::web {

// Whether the page is visible now.
bool PageVisible();

// The callback of the page's viewport observer; user is the App.
void OnViewportObserved(void* user);

// The browser timer's callback; user is the App.
void OnTimer(void* user);

}  // namespace host::web
