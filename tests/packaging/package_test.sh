#!/usr/bin/env bash
# Builds the .deb of a finished build, unpacks it into a scratch root and checks what a user
# of the installed package meets: the dependencies, every file in its place, the desktop
# entry and metainfo valid, the manual pages rendering, and the three programs starting from
# there and finding their files.
#   package_test.sh BUILD_DIR SCRAMBLE_TOOL DESKTOP_ID
set -uo pipefail
build=$1 scramble=$2 id=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || {
  cat "$tmp/cpack.log" >&2
  echo "FAIL: cpack -G DEB" >&2
  exit 1
}
debs=("$tmp"/out/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single .deb made" >&2; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"

# Dependencies: what dpkg-shlibdeps found in the programs, and the platform plugins.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/[ (].*//')
for package in libc6 libstdc++6 libssl3 libqt6core6 libqt6gui6 libqt6widgets6 libqt6keychain1 \
  qt6-qpa-plugins; do
  grep -qxF "$package" <<<"$names" || fail "Depends lacks $package"
done

root=$tmp/root
dpkg -x "$deb" "$root" || { echo "FAIL: dpkg -x" >&2; exit 1; }
share=$root/usr/share/tabloquill
for file in usr/bin/tabloquill usr/bin/tabloquill-import usr/bin/jetdb \
  usr/share/tabloquill/HAND-M.CUR usr/share/tabloquill/drag.ico usr/share/tabloquill/x/o.cjs \
  usr/share/tabloquill/Samples2/sample.mdb \
  "usr/share/applications/$id.desktop" "usr/share/metainfo/$id.metainfo.xml" \
  "usr/share/mime/packages/$id.xml" \
  "usr/share/icons/hicolor/48x48/apps/$id.png" "usr/share/icons/hicolor/256x256/apps/$id.png" \
  usr/share/man/man1/tabloquill.1.gz usr/share/man/man1/tabloquill-import.1.gz \
  usr/share/man/man1/jetdb.1.gz usr/share/doc/tabloquill/copyright \
  etc/xdg/Harrowfen/Tabloquill.ini; do
  [ -s "$root/$file" ] || fail "missing or empty: /$file"
done
samples=$(ls "$share"/Samples/*.txt 2>/dev/null | wc -l)
[ "$samples" -ge 1 ] || fail "no sample text files in /usr/share/tabloquill/Samples"
dpkg-deb -I "$deb" conffiles 2>/dev/null | grep -qx /etc/xdg/Harrowfen/Tabloquill.ini ||
  fail "the system-wide settings file is not a conffile"

# The desktop entry and the metainfo as the desktop's own tools see them.
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$tmp/as.log" 2>&1 ||
  { cat "$tmp/as.log" >&2; fail "appstreamcli validate"; }
for page in tabloquill tabloquill-import jetdb; do
  out=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>"$tmp/man.err")
  [ -s "$tmp/man.err" ] && { cat "$tmp/man.err" >&2; fail "man -l $page.1.gz warns"; }
  grep -q "^NAME" <<<"$out" || fail "man -l $page.1.gz shows no NAME section"
done

# The installed sample-file list names the installed samples.
snapshot=$(sed -n 's/^Snapshot=//p' "$root/etc/xdg/Harrowfen/Tabloquill.ini")
# The value as stored by QSettings; tq_scramble reads it back through the same settings code.
listed=$(XDG_CONFIG_HOME=$tmp/nobody XDG_CONFIG_DIRS=$root/etc/xdg "$scramble" --show)
[ -n "$snapshot" ] || fail "no Snapshot in the system-wide settings file"
count=0
while IFS= read -r path; do
  [ -n "$path" ] || continue
  count=$((count + 1))
  [[ $path == /usr/share/tabloquill/Samples/* ]] || fail "Snapshot names $path"
  [ -f "$root$path" ] || fail "Snapshot names a file the package lacks: $path"
done <<<"$listed"
[ "$count" -eq "$samples" ] || fail "Snapshot names $count files, the package has $samples"

# The command-line programs, run from the scratch root.
bin=$root/usr/bin
work=$tmp/work
mkdir -p "$work"
cp "$share/Samples2/sample.mdb" "$work/copy.mdb"
for program in jetdb tabloquill-import; do
  "$bin/$program" --version >"$tmp/version" 2>&1 || fail "installed $program --version"
  grep -q "[0-9]" "$tmp/version" || fail "$program --version prints no version"
done
"$bin/jetdb" check "$share/Samples2/sample.mdb" >/dev/null || fail "installed jetdb check sample.mdb"
first_sample=$(ls "$share"/Samples/*.txt | head -n 1)
"$bin/tabloquill-import" --db "$work/copy.mdb" --filename-tables "$first_sample" >"$tmp/import.log" 2>&1 ||
  { cat "$tmp/import.log" >&2; fail "installed tabloquill-import into a copy of sample.mdb"; }
"$bin/jetdb" check "$work/copy.mdb" >/dev/null || fail "jetdb check after the import"

# The window program as the menu entry starts it, "Open with" the installed sample database:
# offscreen, with its own settings folder and no session bus. It puts the database into its
# box (the box saves it as the user's database setting), opens it and moves on to the import
# window, which saves its options as it loads. It must still be running then.
exec_line=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/$id.desktop")
[[ $exec_line == *%f* ]] || fail "Exec= takes no file (%f): $exec_line"
command=${exec_line//%f/$share/Samples2/sample.mdb}
home=$tmp/home
settings=$home/.config/Harrowfen/Tabloquill.ini
mkdir -p "$home"
(
  cd "$work" || exit 1
  exec env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY PATH="$bin:$PATH" \
    HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CONFIG_DIRS="$root/etc/xdg" \
    XDG_RUNTIME_DIR="$tmp" QT_QPA_PLATFORM=offscreen $command
) >"$tmp/window.log" 2>&1 &
window=$!
for _ in $(seq 150); do
  grep -q '^Option1=' "$settings" 2>/dev/null && break
  kill -0 $window 2>/dev/null || break
  sleep 0.2
done
if kill -0 $window 2>/dev/null; then
  kill $window
  wait $window 2>/dev/null
else
  wait $window
  status=$?
  cat "$tmp/window.log" >&2
  fail "tabloquill ended by itself (status $status)"
fi
saved=$(sed -n 's/^Database=//p' "$settings" 2>/dev/null)
[ "$saved" = "$share/Samples2/sample.mdb" ] ||
  fail "the opened database is not in the database box (saved: '$saved')"
grep -q '^Option1=' "$settings" 2>/dev/null ||
  fail "the import window did not load: the sample database did not open"

if [ $failures -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "package: every check passed"
