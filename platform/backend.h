#pragma once
// What every backend provides: the one list of functions the portable code calls down into, like
// a table of platform functions, resolved when the program is linked. A backend is a folder under
// platform/ (win32/, x11/, fake/) that defines each of these exactly once, in its own words;
// keyboard.h and exit_routine.h add the portable parts around them. The process entry (main,
// WinMain) is the backend's too: it calls ProgramMain (platform/entry.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/form.h"

namespace platform {

// ---- Words every backend shares ----

// A window or unit as the backend knows it; 0 for none.
using NativeHandle = std::uintptr_t;

enum class Notice : std::uint8_t { Information, Error };

// A key to inject: the backend's own code for it, which the portable code only passes back (the
// Windows backend's is a virtual key, the X11 backend's a keycode), and the scan code that games
// reading scan codes see, 0 where the backend has none to add. A key the keyboard announces
// with a prefix byte (right Ctrl and right Alt, the logo keys, the arrows) has the prefix, 0xE0,
// in the high byte: without it a game takes the right Ctrl for the left one.
struct Key {
  std::uint8_t code;
  std::uint16_t scanCode;
  friend constexpr bool operator==(Key, Key) = default;
};

inline constexpr std::uint16_t kScanCodePrefix = 0xE000;

// One key going down or coming up.
struct KeyStroke {
  Key key;
  bool up;
  friend constexpr bool operator==(KeyStroke, KeyStroke) = default;
};

// A hotkey's key, named alike in every backend: the top-row digits and the capital letters by
// their characters, the space bar 0x20, the keypad's digits 0x60-0x69 and F1-F24 0x70-0x87.
using HotkeyKey = std::uint32_t;

// A key that types no character of its own, by name, as codes of the player's own write them
// in braces. F1-F24 follow one another.
enum class NamedKey : std::uint8_t {
  Enter,
  Tab,
  Space,
  Escape,
  Backspace,
  Up,
  Down,
  Left,
  Right,
  F1,
  F24 = F1 + 23,
};

// The most hotkeys a program registers.
inline constexpr std::size_t kMaxHotkeys = 32;

using WakeCallback = void (*)(void* context);

// ---- The runtime: builds a form's window, raises its events, runs the one message loop ----

void InitRuntime();

// Builds the window hidden, raises its created event, then shows it, unless the form's window
// unit is not visible (it stays hidden until shown). Events raised while the window is being
// built are dropped. If any unit cannot be created this reports the failure
// and ends the process with exit code -1; it never returns without a window.
void LoadStartupWindow(const Form& form);

// Takes and dispatches messages until the last window is gone; returns at once if none is alive.
void RunMessageLoop();

// The orderly end after the loop: no further events, the exit routine once, resources
// released. Returns the process's exit code.
int FinishRuntime();

// Tells the user something before, or instead of, showing the window: a message box on
// Windows (titled `title`, code page 936 bytes, with an information or error icon); a line on
// standard output (information) or standard error (error) on X11, which has no use for a title.
void ShowNotice(Notice kind, std::string_view title, std::string_view text);

NativeHandle UnitHandle(const Form& form, UnitId unit);
void SetVisible(const Form& form, UnitId unit, bool visible);
// Whether the unit is shown now, by this program or by the runtime (a second start's request).
bool IsVisible(const Form& form, UnitId unit);

// ---- One instance a desktop session: a token the first start holds, a request to show ----

// How a start fared with the session's instance token.
enum class InstanceClaim : std::uint8_t {
  Claimed,        // this process holds it now, until it ends
  HeldElsewhere,  // another process holds it
  Refused,        // the system kept this process from it: a process with more rights holds it
};

// Takes the session's instance token unless another process holds it (a per-session named mutex
// on Windows, a selection per screen on X11). Call after InitRuntime.
InstanceClaim ClaimInstance();

// Asks the process holding the token to show its startup window, also when hidden, and bring it
// to the front; the holder does so from its message loop and otherwise carries on as before.
// False when no holder could be reached.
bool ShowRunningInstance();

// Whether the process holding the token runs elevated; nullopt when that cannot be told (no
// holder found, or it will not say). Where the system has no elevation, false.
std::optional<bool> RunningInstanceElevated();

// Takes the session's claim to replace the process holding the token, which one process at a
// time holds, from this call until the process ends (asked again, it still holds it). False when
// another process holds it; always false where no process ever replaces another. Several starts
// may find a holder they would replace at the same moment: only the one with the claim may.
bool ClaimReplacement();

// Asks the process holding the token to end as if its window were closed, and waits a few
// seconds for it to end. True when it has ended and this process holds the token in its place;
// false (the holder still running, or unreachable) otherwise.
bool ReplaceRunningInstance();

// ---- Hotkeys: global keys whose presses arrive as a unit's feedback event ----

// The first identifier RegisterHotkeys gives; each key takes the next.
inline constexpr std::int32_t kFirstHotkeyId = 33001;

// A key pressed with exactly `modifiers` (the lock keys aside).
struct HotkeyChord {
  HotkeyKey key = 0;
  std::uint8_t modifiers = 0;
  friend constexpr bool operator==(HotkeyChord, HotkeyChord) = default;
};

// Registers each of `chords` on `window`, in their order, as if one at a time; each press raises
// the feedback event of the unit `receiver` with the key's identifier first and 0 second.
// `ids[i]` gets the identifier of chords[i], or 0 when the system refuses the key (another
// program holds it, or this one already does, an earlier chord of the same call among them).
// `ids` has room for every chord. An identifier is used up by every chord, refused or not. The
// latest call's receiver gets every hotkey's presses. All at once, because a system that
// confirms each key with a round trip to its server (X11) can confirm them all with one.
void RegisterHotkeys(NativeHandle window, NativeHandle receiver,
                     std::span<const HotkeyChord> chords, std::span<std::int32_t> ids);

// Hands a hotkey's key back to the system (false) or takes it again (true), keeping its
// identifier: while handed back, its presses go wherever they would without this program, held
// keys repeat there, and no feedback event comes. Taking a key that is already taken, or handing
// back one that is not, changes nothing. Returns whether the key is now this program's hotkey
// (false also when the system refuses it, another program having taken it meanwhile).
bool EnableHotkey(std::int32_t id, bool enabled);

// ---- The program in front: which program the user types into ----

// The names of the program whose window has the keyboard focus, as UTF-8: the file name of its
// executable and, on X11, its window's class names; and whether it runs with more rights than
// this one can reach (elevated on Windows, or a process this one may not even ask).
struct ForegroundProgram {
  static constexpr std::size_t kMaxNames = 3;
  static constexpr std::size_t kMaxNameBytes = 256;
  std::array<std::array<char, kMaxNameBytes>, kMaxNames> names{};
  std::array<std::size_t, kMaxNames> sizes{};
  std::size_t count = 0;
  bool elevated = false;
  // The system would not say which program it is (a protected or anti-cheat process may refuse
  // to be asked): it has no names, and may well be the game.
  bool unidentified = false;
  // Whether it is the command StartCommand started, or a program that command started, at any
  // remove; nullopt when no command was started or the window cannot be tied to a process of
  // this system (it names none, or one of another machine).
  std::optional<bool> ofCommand;

  // Keeps `name`, unless it is empty, too long to keep whole, or all names are taken: a name
  // cut short would match the wrong program.
  void Add(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes || count == kMaxNames) return;
    for (std::size_t i = 0; i < name.size(); ++i) names[count][i] = name[i];
    sizes[count++] = name.size();
  }
  std::string_view Name(std::size_t i) const { return {names[i].data(), sizes[i]}; }
};

// Fills `program` with the program in front; false when no window has the keyboard focus or
// the system will not say whose it is.
bool ReadForegroundProgram(ForegroundProgram& program);

// Whether this process itself runs elevated; false where the system has no such thing.
bool ThisProgramElevated();

// Calls `callback(context)` from the message loop whenever the keyboard focus may have gone to
// another program: when the system announces it, a few times a second where it may not, and
// (where the backend can hold a press back until it is answered) just before a hotkey press is
// taken, so that the callback can hand the key back first and the press goes on to the focused
// program. A null callback stops it; while nothing is watched, nothing runs.
void WatchForeground(WakeCallback callback, void* context);

// Gives a label a new text (code page 936 bytes, as the form's texts are; kept by the caller
// for as long as the window lives) and draws it again; nothing for a unit that is not a label.
void SetUnitText(const Form& form, UnitId unit, std::string_view text);

// Raises a timer unit's periodic event every `periodMs` milliseconds from now, in place of the
// period it had; 0 stops it. Nothing for a unit that is not a timer.
void SetTimerPeriod(const Form& form, UnitId unit, std::int32_t periodMs);

// Shows `note` (UTF-8) after the window's caption; an empty note restores the caption alone.
void SetCaptionNote(const Form& form, UnitId window, std::string_view note);

// ---- The settings file: optional, read once at start ----

enum class SettingsStatus : std::uint8_t { Missing, Read, Unreadable };

struct SettingsFile {
  SettingsStatus status = SettingsStatus::Missing;
  std::string_view path;    // UTF-8, for messages: where the file is or would be
  std::string_view text;    // Read: the whole file
  std::string_view reason;  // Unreadable: why, in a few words
};

// Reads the program's settings file into `text` (a file that does not fit is unreadable),
// writing its path into `path`: on Windows the executable's path with ".ini" for its extension,
// on X11 $XDG_CONFIG_HOME/vantrope-trainer/vantrope-trainer.ini (~/.config when that is unset).
SettingsFile ReadSettingsFile(std::span<char> text, std::span<char> path);

enum class SettingsCreation : std::uint8_t { Created, AlreadyThere, Failed };

struct SettingsFileMade {
  SettingsCreation status = SettingsCreation::Failed;
  std::string_view path;    // UTF-8, as ReadSettingsFile gives it; empty when there is none
  std::string_view reason;  // Failed: why, in a few words
};

// Makes the settings file, where ReadSettingsFile reads it, holding `text` (UTF-8, lines ending
// in LF; written with the line ends the system's editors expect, CR LF on Windows), unless
// something is there already, which stays as it was. The folder is made when missing (X11). The
// file is written whole or not at all: none is left behind when writing fails.
SettingsFileMade CreateSettingsFileIfMissing(std::string_view text, std::span<char> path);

// ---- The notification area: an icon of the program's own beside the clock ----

// What the user asked for with the icon: a click on it, or an entry of its menu.
enum class IconCommand : std::uint8_t { ShowOrHide, Show, Hide, OpenSettings, Quit };

// The menu's entries, UTF-8, kept by the caller for as long as the window lives. Show or Hide
// comes first, whichever the window is not.
struct IconMenuTexts {
  std::string_view show, hide, openSettings, quit;
};

// Puts an icon in the system's notification area for as long as the window lives: the window's
// own icon, its caption (as it changes) for a tip. A click on it raises the window unit's
// IconCommand event with ShowOrHide, and each entry of the menu it opens otherwise with its own
// command. It is taken away when the window goes and when the session ends; an area that comes
// back (its shell restarted) gets it again. False where the system has no such area (X11).
bool ShowNotificationIcon(const Form& form, UnitId window, const IconMenuTexts& texts);

// Asks the window to close as its close button does: its CloseQuery event decides, and closed,
// the program ends in order (the exit routine runs).
void CloseWindow(const Form& form, UnitId window);

// Opens the file at `path` (UTF-8) in the program the user edits such files with; false when
// none would open it.
bool OpenInEditor(std::string_view path);

// ---- Keys: what types a character, and putting keys into the system's input ----

// The key that types `ch` on the program's own layout, shift state dropped; nullopt when the
// layout has none, and then nothing is sent for it in any backend.
std::optional<Key> KeyFor(char ch);

// The most modifier keys a layout wants held for one character: Shift and AltGr, which is two
// keys (Ctrl and the right Alt) on Windows.
inline constexpr std::size_t kMaxModifiersPerKey = 3;

// A key pressed and released for a character, with the modifier keys the layout wants held
// down around it: pressed in their order before the key, released in the reverse order after.
struct TypedKey {
  Key key{};
  std::array<Key, kMaxModifiersPerKey> modifiers{};
  std::uint8_t modifierCount = 0;
  friend constexpr bool operator==(const TypedKey&, const TypedKey&) = default;
};

// The keyboard layout in use for the window with the focus, as the system names it (0 where the
// system has one layout for every window). Read once for keys typed together: asking for it can
// cost as much as the keys themselves.
using KeyboardLayout = std::uintptr_t;
KeyboardLayout LayoutInUse();

// What types `ch` (printable ASCII, in its case) on `layout`: its key, with Shift or AltGr as
// that layout needs them; nullopt when the layout has no key for it.
std::optional<TypedKey> TypedKeyFor(char ch, KeyboardLayout layout);

// The key named `name`; nullopt where the keyboard has none (F13-F24 on many).
std::optional<Key> KeyForName(NamedKey name);

// Puts `strokes` into the system's input in their order, as one block where the system can (one
// SendInput on Windows, one flush on X11), so that a key the player presses meanwhile lands
// before or after them, never between. Returns how many the system took, from the first: all of
// them, or fewer when it refused the rest (Windows refuses input while a secure desktop, such as
// a UAC prompt or the lock screen, is in front).
std::size_t InjectKeyStrokes(std::span<const KeyStroke> strokes);

// A modifier key held down, with the modifier bits it carries.
struct HeldModifier {
  Key key;
  std::uint8_t modifiers;
  friend constexpr bool operator==(HeldModifier, HeldModifier) = default;
};

// The modifier keys held down now that carry any of `modifiers` (each of a pair apart), as keys
// KeyUp lets go of and KeyDown presses again for every program; writes at most keys.size() of
// them and returns how many.
std::size_t HeldModifierKeys(std::uint8_t modifiers, std::span<HeldModifier> keys);

// A key that types nothing and that no program acts on. Where the system takes a modifier's
// release right after its press for the modifier pressed alone (Windows puts the window in front
// into its menu bar for Alt, and opens Start for the logo key), it goes down and up after an Alt
// or logo key pressed again for the player, so that the player's own release of it is never
// alone. nullopt where the system has no such habit.
std::optional<Key> LoneModifierMask();

// The two halves of a key press, for typing that holds a key down for a while: the key must
// not auto-repeat meanwhile, which a backend whose system repeats injected keys prevents. False
// when the system refused the event.
bool KeyDown(Key key);
bool KeyUp(Key key);

// ---- The input method of the window that has the keyboard focus ----

struct InputMethodState {
  bool known = false;       // false where the system will not say (then it is left alone)
  bool open = false;        // it takes the keys typed into the window
  bool converting = false;  // in a mode that composes native text: letters go into it
};

// Asks the input method of the window with the keyboard focus how it stands, and remembers that
// window for SetInputMethodOpen.
InputMethodState ReadInputMethod();

// Opens or closes the input method of the window ReadInputMethod last asked; nothing when it
// could not ask one.
void SetInputMethodOpen(bool open);

// Whether the window that had the keyboard focus when ReadInputMethod last asked answers a
// message now, within a moment. A window answers from its message loop, where it next reads the
// input queued for it; one that is busy (loading, or stalled for a frame) does not answer until
// it is back. True where there is no such window to ask.
bool FocusedWindowAnswers();

// ---- Time: a clock that only goes forward, and one wake-up call at a time from the loop ----

// Microseconds since an arbitrary start, on a clock that is never set back.
std::int64_t MonotonicMicros();

// Lets other threads and processes run for a moment: for waits too short for a timer.
void YieldBriefly();

// Calls `callback(context)` once from the message loop, no sooner than the system's timers
// allow after `delayMs` (they can fire a little early or late: callers check the clock). A new
// call replaces the pending one. While nothing is pending no timer runs.
void ScheduleWake(std::int32_t delayMs, WakeCallback callback, void* context);
void CancelWake();

// ---- A command started beside the program: the game, when the program launches it ----

enum class CommandStart : std::uint8_t {
  Started,
  NotFound,   // no program by that name where the system looks for programs
  CannotRun,  // found, but the system will not run it (no right to, or not a program)
};

// Starts `command` (UTF-8: a program, looked for as the system's shell looks, then its
// arguments) as this program's child, with this program's environment and working folder. From
// then on, a request from outside to end this program (a termination signal, or Ctrl+C in a
// terminal) goes to the command instead, and the programs the command starts stay its
// descendants where the system lets a process keep them (orphans are adopted, not handed to the
// system). Once the message loop runs, the command's end closes the startup window as its close
// button does. One command a process. When it does not start, nothing is left running and
// `reason` gets why in a few words (cut short if it does not fit), `reasonSize` its length.
CommandStart StartCommand(std::span<const std::string_view> command, std::span<char> reason,
                          std::size_t& reasonSize);

// Waits for the command to end, without a window: for a start that only launches it.
void WaitForCommand();

// The command's exit status once it has ended: its own, or 128 plus the number of the signal
// that ended it; nullopt while it runs, or when none was started.
std::optional<int> CommandExitStatus();

}  // namespace platform
