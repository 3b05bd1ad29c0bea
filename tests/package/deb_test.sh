#!/bin/sh
# Makes the Debian package from a build, unpacks it into a scratch root as dpkg would install it, and
# checks what a user gets: exactly the program, its desktop entry, its icons and its AppStream
# metadata, each valid; dependencies on Debian's runtime packages, one for every library the program
# links. The scratch root goes when all is well and stays for a look when not.
#   deb_test.sh BUILD_DIR SCRATCH_DIR APP_ID
set -eu
build=$1 scratch=$2 id=$3

fail() { echo "deb_test: $*" >&2; exit 1; }

rm -rf "$scratch"
mkdir -p "$scratch"
cd "$scratch"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >cpack.log 2>&1 || { cat cpack.log; fail "cpack failed"; }
set -- out/quorvik_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "no single quorvik_*.deb in out/"
deb=$1
dpkg -x "$deb" root

# Exactly these files: in particular neither the demo nor the simulator.
cat >expected <<LIST
root/usr/bin/quorvik
root/usr/share/applications/$id.desktop
root/usr/share/icons/hicolor/128x128/apps/$id.png
root/usr/share/icons/hicolor/256x256/apps/$id.png
root/usr/share/icons/hicolor/72x72/apps/$id.png
root/usr/share/icons/hicolor/96x96/apps/$id.png
root/usr/share/metainfo/$id.metainfo.xml
LIST
find root -type f | LC_ALL=C sort >actual
diff expected actual || fail "the package holds other files than the expected ones"
[ -x root/usr/bin/quorvik ] || fail "quorvik is not executable"
for size in 72 96 128 256; do
  file root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png | grep -q "PNG image data, $size x $size," ||
    fail "the ${size}x${size} icon is no PNG of that size"
done

entry=root/usr/share/applications/$id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate rejects the desktop entry"
for line in "Type=Application" "Name=Quorvik" "Exec=quorvik" "Icon=$id" "Categories=Office;"; do
  grep -qx "$line" "$entry" || fail "the desktop entry lacks $line"
done
grep -q '^Name\[zh_CN\]=.*直通车' "$entry" || fail "the desktop entry has no Chinese name"
# The metadata together with the desktop entry it names.
appstreamcli validate-tree --no-net root || fail "appstreamcli rejects the metadata"

# Runtime packages only, and one for each library the program links, so that apt brings them all.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "$depends" | tr ',' '\n' | grep -- '-dev\b' && fail "the package depends on development packages"
names=$(echo "$depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/ //g')
echo "$names" | grep -qx qt6-qpa-plugins || fail "the package does not bring Qt's window-system plugins"
libraries=$(objdump -p root/usr/bin/quorvik | awk '$1 == "NEEDED" { print $2 }')
set -f
# One search of dpkg's database for all of them: each costs a whole scan.
owners=$(dpkg -S $(for library in $libraries; do echo "*/$library"; done) 2>/dev/null || true)
for library in $libraries; do
  owner=$(echo "$owners" | grep -F "/$library" | grep -- "/$library\$" | head -n 1 | cut -d: -f1)
  [ -n "$owner" ] || fail "no installed package holds $library"
  echo "$names" | grep -qx "$owner" || fail "$library comes from $owner, which the package does not depend on"
done
set +f

cd /
rm -rf "$scratch"
