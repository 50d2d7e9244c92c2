// desktop_keeper: holds Wine's desktop open until its server is stopped.
// Wine ends the desktop process (explorer /desktop) a few seconds after the last
// program that uses the desktop has gone, and starts it again for the next one;
// under load that start can fail, and a pseudo-console test then waits for ever.
// The tests start this once with the server, so the desktop never goes.
#include <windows.h>

int main() {
  ::GetDesktopWindow();
  ::Sleep(INFINITE);
}
