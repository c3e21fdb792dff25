#pragma once

#include <functional>

namespace plat {

// Asks the main event loop to end with `code`. Safe from any thread: the
// request is queued to the application object's thread, so the caller goes
// on and the loop ends once it runs again. Nothing happens without an
// application object.
void RequestAppExit(int code);

// Tests: receives the requests in place of the event loop; an empty function
// restores it.
void SetAppExitHandler(std::function<void(int)> handler);

} // namespace plat
