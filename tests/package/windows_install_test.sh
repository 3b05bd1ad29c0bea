#!/bin/bash
# Makes the Windows packages from a build and does with them what a user does, under wine and Xvfb in
# a prefix of the test's own (scripts/wine-run): the zip holds exactly the static quorvik.exe; the
# setup's finish page offers no start, which would inherit the setup's administrator rights; the
# setup program installs silently into a folder of the test's own, registers its uninstaller with the
# installed programs and puts Quorvik in the Start menu; the installed program shows its window and,
# closed as a user closes it (Alt+F4), ends with code 0; the registered uninstaller then removes the
# folder, the Start-menu entry, the registration and the one registry value the program wrote (the
# login browser's mode). The scratch folder (with the prefix) goes when all is well and stays for a
# look when not; a screenshot of the started program stays in the build.
#   windows_install_test.sh BUILD_DIR SCRATCH_DIR VERSION
set -euo pipefail
build=$1 scratch=$2 version=$3
root=$(cd "$(dirname "$0")/../.." && pwd)
browser_mode_key='HKCU\Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION'
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvik'
# Where the setup program keeps the folder it installed to.
folder_key='HKLM\Software\The Quorvik developers\Quorvik'

xvfb="" program=""
cleanup() {
  # A program still running (the test failed before it ended) is ended before its display.
  [ -z "$program" ] || kill "$program" 2>/dev/null || true
  [ ! -d "$scratch/wine-prefix" ] || WINEPREFIX="$scratch/wine-prefix" wineserver -k 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
fail() { echo "windows_install_test: $*" >&2; exit 1; }
# A prefix of the test's own: nothing an earlier run left in the build's prefix hides a missing step,
# and its desktop is made on the test's display (wine shows no window of a desktop made without one).
wine_run() { "$root/scripts/wine-run" "$scratch" "$@"; }
export WINEPREFIX="$scratch/wine-prefix"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Quorvik"
registered() { wine_run reg query "$1" >/dev/null 2>&1; }
# Waits up to a minute for a condition, a command given as arguments.
within_a_minute() {
  for _ in $(seq 1 600); do "$@" && return 0; sleep 0.1; done
  return 1
}
# Waits until every process of the prefix has ended.
all_ended() { timeout 120 wineserver -w || fail "wine processes still run after two minutes"; }

rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
within_a_minute test -s "$scratch/display" || fail "Xvfb did not start"
DISPLAY=":$(head -1 "$scratch/display")"
export DISPLAY

# Each package strips its own copy of the program, and strip writes the time into the program's header
# unless SOURCE_DATE_EPOCH names one; so named, the zip and the setup program hold the same bytes.
SOURCE_DATE_EPOCH=0 cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >cpack.log 2>&1 || { cat cpack.log; fail "cpack failed"; }
setup=out/quorvik-$version-setup.exe
zip=out/quorvik-$version-win64.zip
[ -f "$setup" ] || fail "no $setup"
[ -f "$zip" ] || fail "no $zip"
file "$setup" | grep -q 'PE32+ executable (GUI) x86-64' || fail "the setup program is no 64-bit Windows program"
# The setup's finish page starts nothing: the program would run with the setup's administrator rights.
script=out/_CPack_Packages/win64/NSIS/project.nsi
[ -f "$script" ] || fail "cpack left no NSIS script at $script"
! grep -n 'MUI_FINISHPAGE_RUN' "$script" || fail "the setup's finish page offers to start the program"

# The portable zip: the program alone, in a folder named for the version.
[ "$(cmake -E tar tf "$zip")" = "quorvik-$version-win64/quorvik.exe" ] || fail "the zip holds other files than quorvik.exe"
mkdir portable
(cd portable && cmake -E tar xf "../$zip")
portable_exe=portable/quorvik-$version-win64/quorvik.exe
file "$portable_exe" | grep -q 'PE32+ executable (GUI) x86-64' || fail "quorvik.exe is no 64-bit Windows GUI program"
# Linked statically: it needs no DLL but the system's own (a missing runtime DLL ends it silently).
dlls=$(x86_64-w64-mingw32-objdump -p "$portable_exe" | awk '/DLL Name:/ { print tolower($3) }')
echo "$dlls" | grep -E '^(lib|zlib)' && fail "quorvik.exe needs DLLs that Windows does not have"

# The silent install into a folder of the test's own; /D takes the folder unquoted, so it has no space.
target="$scratch/安装"
target_windows=$(wine_run winepath -w "$target" 2>/dev/null | tr -d '\r')
wine_run "$setup" /S "/D=$target_windows" >install.log 2>&1 || { cat install.log; fail "the setup program failed"; }
[ "$(cd "$target" && find . -type f | LC_ALL=C sort | tr '\n' ' ')" = "./Uninstall.exe ./quorvik.exe " ] ||
  fail "the installed folder holds other files than quorvik.exe and Uninstall.exe: $(ls -A "$target")"
cmp -s "$target/quorvik.exe" "$portable_exe" || fail "the setup program and the zip hold different programs"
[ "$(cd "$menu" 2>/dev/null && find . -type f | LC_ALL=C sort | tr '\n' ' ')" = "./Quorvik.lnk ./Uninstall.lnk " ] ||
  fail "the Start menu has no folder Quorvik with Quorvik and Uninstall; entries: $(find "$WINEPREFIX/drive_c" -name '*.lnk')"
# reg writes in the console's code page, 936 in this prefix.
registration=$(wine_run reg query "$uninstall_key" 2>/dev/null | iconv -f CP936 -t UTF-8 | tr -d '\r') ||
  fail "the uninstaller is not registered with the installed programs"
for line in "DisplayName    REG_SZ    Quorvik" "DisplayVersion    REG_SZ    $version" \
  "DisplayIcon    REG_SZ    $target_windows\\quorvik.exe" "UninstallString    REG_SZ    \"$target_windows\\Uninstall.exe\""; do
  echo "$registration" | grep -qF "$line" || fail "the registration lacks $line: $registration"
done

# The Start-menu entry points at the installed program (its target is kept in the ANSI code page).
target_ansi=$(printf '%s' "$target_windows\\quorvik.exe" | iconv -f UTF-8 -t CP936)
LC_ALL=C grep -qaF "$target_ansi" "$menu/Quorvik.lnk" || fail "the Start-menu entry does not point at the installed quorvik.exe"

# Started under Xvfb, the installed program shows its window; closed by Alt+F4, as a user closes it,
# it ends with code 0.
wine_run "$target_windows\\quorvik.exe" >program.log 2>&1 &
program=$!
main_window() { xdotool search --onlyvisible --name '^Quorvik' 2>/dev/null | head -1; }
within_a_minute eval '[ -n "$(main_window)" ]' || fail "the installed program showed no window"
main=$(main_window)
sleep 1
import -window root "$build/windows-installed-program.png"
xdotool windowfocus --sync "$main"
xdotool key --window "$main" alt+F4
within_a_minute eval '! kill -0 "$program" 2>/dev/null' || fail "the program did not end after Alt+F4"
code=0
wait "$program" || code=$?
program=""
[ "$code" -eq 0 ] || fail "the program ended with code $code"
registered_value() { wine_run reg query "$browser_mode_key" /v quorvik.exe >/dev/null 2>&1; }
registered_value || fail "the program did not set the login browser's mode for quorvik.exe"

# The registered uninstaller, as the list of installed programs runs it. It starts a copy of itself
# and returns at once; the copy's work is done when the prefix's last process has ended.
wine_run "$target_windows\\Uninstall.exe" /S >uninstall.log 2>&1 || { cat uninstall.log; fail "the uninstaller failed"; }
all_ended
[ ! -e "$target" ] || fail "the uninstaller left the folder with $(ls -A "$target")"
[ ! -e "$menu" ] || fail "the uninstaller left the Start-menu folder with $(ls -A "$menu")"
! registered "$uninstall_key" || fail "the uninstaller left its registration"
! registered "$folder_key" || fail "the uninstaller left $folder_key"
! registered_value || fail "the uninstaller left the login browser's mode for quorvik.exe"
all_ended

cd /
rm -rf "$scratch"
