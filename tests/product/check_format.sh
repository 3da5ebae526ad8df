#!/usr/bin/env bash
# What the executable is, read from its bytes: PE32 for i386 (or PE32+ for the 64-bit test
# build), the GUI subsystem, nothing imported but the system's own DLLs, no C++ exception
# machinery linked in (one throwing library call brings its handler and demangler along), and
# nothing its own process entry would leave unconstructed.
set -eu
exe=$1 bits=$2
case $bits in
  32) objdump=i686-w64-mingw32-objdump magic='(PE32)' ;;
  64) objdump=x86_64-w64-mingw32-objdump magic='(PE32+)' ;;
esac
headers=$($objdump -p "$exe")
fail=0
check() { grep -qF -- "$2" <<<"$headers" || { echo "FAIL: $1"; fail=1; }; }
check "image type $magic" "Magic"$'\t\t\t'"$([ "$bits" = 32 ] && echo 010b || echo 020b)	$magic"
check "GUI subsystem" "(Windows GUI)"
[ "$bits" != 32 ] || check "i386 machine" "file format pei-i386"
dlls=$(sed -n 's/.*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
echo "imports: $(echo $dlls)"
# shell32 costs a megabyte and some milliseconds to load: it is loaded only when wanted.
! grep -qx shell32.dll <<<"$dlls" || { echo "FAIL: shell32.dll is imported"; fail=1; }
for dll in $dlls; do
  case $dll in
    kernel32.dll | user32.dll | gdi32.dll | msvcrt.dll | advapi32.dll | ole32.dll | shell32.dll | comctl32.dll) ;;
    *) echo "FAIL: imports $dll, which is not a Windows system DLL"; fail=1 ;;
  esac
done
[ "$(echo "$dlls" | grep -c .)" -gt 0 ] || { echo "FAIL: no imports found"; fail=1; }
# A program for Vista and later, aware of terminal sessions: Windows spares it the behaviour it
# keeps for old programs.
check "subsystem version 6.0" "MajorSubsystemVersion"$'\t'"6"
check "subsystem version 6.0" "MinorSubsystemVersion"$'\t'"0"
check "terminal-server aware" "TERMINAL_SERVICE_AWARE"
# A code goes into the input as one block, through SendInput; keybd_event puts in one key at a time.
imported() { grep -qE "^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+$1\$" <<<"$headers"; }
imported SendInput || { echo "FAIL: SendInput is not imported"; fail=1; }
! imported keybd_event || { echo "FAIL: keybd_event is imported"; fail=1; }
# Looked up at run time, where older Windows lack them or a library need not load at start: named
# in the bytes, and not imported.
for lookup in ChangeWindowMessageFilterEx SetProcessInformation ImmGetDefaultIMEWnd \
  Shell_NotifyIconW ShellExecuteW CommandLineToArgvW; do
  grep -qaF "$lookup" "$exe" || { echo "FAIL: no run-time lookup of $lookup"; fail=1; }
  ! imported "$lookup" || { echo "FAIL: $lookup is imported, not looked up"; fail=1; }
done
# No unwind tables of the program's own (they came to 8 KiB and more). The only ones left were
# those of the compiler's 64-bit division routines, which a 32-bit program pulls in for one
# division of 64-bit numbers: with none, it has no .eh_frame at all.
eh_hex=$($objdump -h "$exe" | awk '$2 ~ /^\.eh_fram/ { print $3 }')
eh_frame=$((16#${eh_hex:-0}))
if [ "$bits" = 32 ] && [ "$eh_frame" -gt 0 ]; then
  echo "FAIL: .eh_frame holds $eh_frame bytes: unwind tables, or a 64-bit division, are back"
  fail=1
elif [ "$eh_frame" -gt 3072 ]; then
  echo "FAIL: .eh_frame holds $eh_frame bytes: unwind tables of the program's own are back"
  fail=1
fi
if grep -qaF 'terminate called after throwing' "$exe"; then
  echo "FAIL: the C++ library's exception handling is linked in"
  fail=1
fi
# The process entry is the program's own and runs no static constructors: the link's map beside
# the executable lists none. (A static destructor already fails the link.)
map=${exe%.exe}.map
if [ ! -f "$map" ]; then
  echo "FAIL: no link map beside the executable ($map)"
  fail=1
elif grep -qE '^ \.ctors(\.[0-9]+)? +0x' "$map"; then
  echo "FAIL: static constructors, which nothing runs: $(grep -E '^ \.ctors' "$map" | awk '{print $NF}' | sort -u | paste -sd' ')"
  fail=1
fi
echo "size: $(stat -c %s "$exe") bytes"
exit $fail
