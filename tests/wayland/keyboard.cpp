// The Wayland suite's keyboard: one virtual keyboard at the compositor, as a player's own
// keyboard is, driven by commands on stdin, one a line:
//   key NAME     presses and releases the key that types keysym NAME ("3", "period", "F3")
//   down NAME    presses it and keeps it down
//   up NAME      releases it
//   type TEXT    presses and releases the key of each character of TEXT, with Shift where the
//                character needs it
// NAME may also be ctrl, shift, alt or super (the left-hand keys). Each command is answered on
// stdout with "ok COMMAND" once the compositor has handled it, or "error WHY". At the end of
// stdin any key still down is released.
//
// The keyboard and its keymap are made once and kept for the whole run: a keymap holding only
// some keys would be taken over by Xwayland and leave the X clients' keys without keycodes, and
// a keyboard made per key press can have the press arrive while the keyboard is still being
// announced to the focused window, which then never sees it as a press.

#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <set>
#include <string>

#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace {

struct Globals {
  wl_seat* seat = nullptr;
  zwp_virtual_keyboard_manager_v1* manager = nullptr;
};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t /*version*/) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat) {
    globals->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    globals->manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener{OnGlobal, OnGlobalRemove};

uint32_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// A key of the keymap and the shift level that gives the wanted keysym.
struct KeyAt {
  xkb_keycode_t keycode;
  xkb_level_index_t level;
};

class Keyboard {
 public:
  Keyboard(wl_display* display, zwp_virtual_keyboard_v1* keyboard, xkb_keymap* keymap)
      : display_(display), keyboard_(keyboard), keymap_(keymap), state_(xkb_state_new(keymap)) {}
  ~Keyboard() { xkb_state_unref(state_); }
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // The key that types KEYSYM, on the first level if any key has it there: "1" must be the top
  // row's key, not the keypad's.
  std::optional<KeyAt> Find(xkb_keysym_t keysym) const {
    for (xkb_level_index_t level = 0; level < 2; ++level) {
      for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap_);
           code <= xkb_keymap_max_keycode(keymap_); ++code) {
        const xkb_keysym_t* syms = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap_, code, 0, level, &syms);
        if (count == 1 && syms[0] == keysym) return KeyAt{code, level};
      }
    }
    return std::nullopt;
  }

  void Send(xkb_keycode_t code, bool down) {
    // The protocol counts keys as evdev does, eight below X's and xkbcommon's numbering.
    zwp_virtual_keyboard_v1_key(
        keyboard_, NowMs(), code - 8,
        down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    if (down) {
      down_.insert(code);
    } else {
      down_.erase(code);
    }
    // The compositor takes the modifiers from the keyboard's client, not from its keys.
    xkb_state_update_key(state_, code, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    const uint32_t depressed = xkb_state_serialize_mods(state_, XKB_STATE_MODS_DEPRESSED);
    const uint32_t latched = xkb_state_serialize_mods(state_, XKB_STATE_MODS_LATCHED);
    const uint32_t locked = xkb_state_serialize_mods(state_, XKB_STATE_MODS_LOCKED);
    const uint32_t group = xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE);
    if (depressed != depressed_ || latched != latched_ || locked != locked_ || group != group_) {
      depressed_ = depressed, latched_ = latched, locked_ = locked, group_ = group;
      zwp_virtual_keyboard_v1_modifiers(keyboard_, depressed, latched, locked, group);
    }
  }

  void Tap(const KeyAt& key) {
    const std::optional<KeyAt> shift = Find(XKB_KEY_Shift_L);
    const bool shifted = key.level == 1 && shift && !down_.count(shift->keycode);
    if (shifted) Send(shift->keycode, true);
    Send(key.keycode, true);
    Send(key.keycode, false);
    if (shifted) Send(shift->keycode, false);
  }

  void ReleaseAll() {
    while (!down_.empty()) Send(*down_.begin(), false);
  }

  // True once the compositor has handled every request so far.
  bool Sync() { return wl_display_roundtrip(display_) >= 0; }

 private:
  wl_display* display_;
  zwp_virtual_keyboard_v1* keyboard_;
  xkb_keymap* keymap_;
  xkb_state* state_;
  std::set<xkb_keycode_t> down_;
  uint32_t depressed_ = 0, latched_ = 0, locked_ = 0, group_ = 0;
};

xkb_keysym_t KeysymOf(const std::string& name) {
  if (name == "ctrl") return XKB_KEY_Control_L;
  if (name == "shift") return XKB_KEY_Shift_L;
  if (name == "alt") return XKB_KEY_Alt_L;
  if (name == "super") return XKB_KEY_Super_L;
  return xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
}

// Runs one command line; an empty string when it was carried out, else why not.
std::string Run(Keyboard& keyboard, const std::string& line) {
  const std::size_t space = line.find(' ');
  const std::string verb = line.substr(0, space);
  const std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
  if (arg.empty()) return "no argument";
  if (verb == "key" || verb == "down" || verb == "up") {
    const std::optional<KeyAt> key = keyboard.Find(KeysymOf(arg));
    if (!key || key->level != 0) return "no key types " + arg;
    if (verb == "key") {
      keyboard.Tap(*key);
    } else {
      keyboard.Send(key->keycode, verb == "down");
    }
    return "";
  }
  if (verb == "type") {
    for (const char c : arg) {
      const std::optional<KeyAt> key =
          keyboard.Find(xkb_utf32_to_keysym(static_cast<unsigned char>(c)));
      if (!key) return std::string("no key types '") + c + "'";
      keyboard.Tap(*key);
    }
    return "";
  }
  return "unknown command";
}

}  // namespace

int main() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    std::fprintf(stderr, "keyboard: cannot connect to the Wayland display\n");
    return 1;
  }
  Globals globals;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &globals);
  wl_display_roundtrip(display);
  if (!globals.seat || !globals.manager) {
    std::fprintf(stderr, "keyboard: the compositor offers no %s\n",
                 globals.seat ? "virtual keyboard manager" : "seat");
    return 1;
  }

  // Xwayland takes over the keymap of the keyboard in use: it must hold every key an X client
  // may look up, the trainer's letters among them.
  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names names{"evdev", "pc105", "us", "", ""};
  xkb_keymap* keymap =
      context ? xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS) : nullptr;
  char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr;
  if (!text) {
    std::fprintf(stderr, "keyboard: cannot compile the evdev/pc105/us keymap\n");
    return 1;
  }
  const std::size_t size = std::strlen(text) + 1;
  const int fd = memfd_create("vt-keymap", MFD_CLOEXEC);
  if (fd < 0 || write(fd, text, size) != static_cast<ssize_t>(size)) {
    std::perror("keyboard: keymap file");
    return 1;
  }
  std::free(text);

  zwp_virtual_keyboard_v1* virtualKeyboard =
      zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals.manager, globals.seat);
  zwp_virtual_keyboard_v1_keymap(virtualKeyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                 static_cast<uint32_t>(size));
  close(fd);
  Keyboard keyboard(display, virtualKeyboard, keymap);
  if (!keyboard.Sync()) {
    std::fprintf(stderr, "keyboard: the compositor refused the keyboard\n");
    return 1;
  }
  std::cout << "ready" << std::endl;

  int status = 0;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    const std::string error = Run(keyboard, line);
    if (!keyboard.Sync()) {
      std::fprintf(stderr, "keyboard: lost the compositor\n");
      status = 1;
      break;
    }
    if (error.empty()) {
      std::cout << "ok " << line << std::endl;
    } else {
      std::cout << "error " << error << std::endl;
    }
  }
  keyboard.ReleaseAll();
  keyboard.Sync();
  zwp_virtual_keyboard_v1_destroy(virtualKeyboard);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  wl_display_disconnect(display);
  return status;
}
