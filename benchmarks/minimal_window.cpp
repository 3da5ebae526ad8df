// The smallest honest version of what the trainer shows: one centred 380x184 window with a
// caption and a system menu, and a message loop. Nothing else, so that it marks the floor.
//
// Built a second time with VT_FLOOR_IMPORTS, it also loads the two system DLLs the trainer
// imports beyond what its window needs, and uses them as the trainer does at start-up:
// shell32.dll to split the command line, winmm.dll for the timer resolution it raises only
// while typing (imported, so loaded with the process, but not called here). What that variant
// costs over the floor is what those imports cost the trainer.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#ifdef VT_FLOOR_IMPORTS
#include <mmsystem.h>
#include <shellapi.h>
#define VT_FLOOR_CLASS L"VtMinimalImports"
#else
#define VT_FLOOR_CLASS L"VtMinimal"
#endif

#include "floor_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
#ifdef VT_FLOOR_IMPORTS
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc > 1 && argv[1][0] == L'!') timeBeginPeriod(1);  // never given: only the import counts
  LocalFree(argv);
#endif
  if (!floor_window::RegisterFloorClass(instance, floor_window::QuitWithWindow, VT_FLOOR_CLASS,
                                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1))) {
    return 1;
  }
  if (!floor_window::ShowCentred(instance, VT_FLOOR_CLASS, L"Minimal")) return 1;
  return floor_window::RunMessageLoop();
}
