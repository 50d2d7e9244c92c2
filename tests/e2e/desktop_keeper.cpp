// desktop_keeper: holds Wine's desktop open until its server is stopped.
// Wine ends the desktop process (explorer /desktop) a few seconds after the last
// program that uses the desktop has gone, and starts it again for the next one;
// under load that start can fail, and a pseudo-console test then waits for ever.
// The tests start this once with the server, so the desktop never goes. It says
// "ready" once it holds the desktop: until then it is a client still to connect,
// which would start a server of its own if the one it was started for were
// stopped first.
#include <windows.h>

int main() {
  ::GetDesktopWindow();
  static constexpr char ready[] = "ready\n";
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), ready, sizeof ready - 1, &written, nullptr);
  ::Sleep(INFINITE);
}
