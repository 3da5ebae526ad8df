// The smallest honest version of what the trainer shows: one centred 380x184 window with a
// caption and a system menu, and a message loop. Nothing else, so that it marks the floor.

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "floor_window.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (!floor_window::RegisterFloorClass(instance, floor_window::QuitWithWindow, L"VtMinimal",
                                        reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1))) {
    return 1;
  }
  if (!floor_window::ShowCentred(instance, L"VtMinimal", L"Minimal")) return 1;
  return floor_window::RunMessageLoop();
}
