#!/usr/bin/env bash
# Makes the Debian package from a build, unpacks it into a throwaway root and checks what an
# installation needs: the file name, the declared relations, both programs starting with --version,
# and telvaran-setup preparing a program folder whose copies start too.
#   package_test.sh <build folder> <version>
set -euo pipefail
build="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
deb="$work/out/telvaran_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); made: $(ls "$work/out")"

depends="$(dpkg-deb -f "$deb" Depends)"
recommends="$(dpkg-deb -f "$deb" Recommends)"
for needed in libqt6core6 libqt6widgets6 libc6 openssl sqlite3; do
  [[ ", $depends," == *", $needed"[\ ,\(]* ]] || fail "Depends lacks $needed: $depends"
done
for wanted in libreoffice-calc chromium; do
  [[ ", $recommends," == *", $wanted,"* ]] || fail "Recommends lacks $wanted: $recommends"
done
[[ ", $depends," != *", libreoffice-calc"* && ", $depends," != *", chromium"* ]] || fail "office suite or browser in Depends: $depends"

root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/telvaran-setup usr/bin/telvaran usr/share/telvaran/Telvaran.Conf \
            usr/share/applications/telvaran.desktop usr/share/icons/hicolor/scalable/apps/telvaran.svg; do
  [ -f "$root/$file" ] || fail "package lacks /$file"
done
grep -qx 'Exec=telvaran' "$root/usr/share/applications/telvaran.desktop" || fail "desktop entry does not start telvaran"

# The programs start from the package (unpacked, not installed: nothing of the system is touched).
expect_version() {
  local out
  out="$("$1" --version)" || fail "$1 --version failed"
  [ "$out" = "$2 $version.0" ] || fail "$1 --version printed '$out'"
}
expect_version "$root/usr/lib/telvaran/Telvaran" Telvaran
expect_version "$root/usr/lib/telvaran/Ravelkin" Ravelkin

# A program folder with a blank in its name, as Windows folders often have.
folder="$work/Zent Programları"
HOME="$work/home" "$root/usr/bin/telvaran-setup" "$folder" >"$work/setup.log" 2>&1 || { cat "$work/setup.log" >&2; fail "telvaran-setup"; }
for file in Telvaran Ravelkin Telvaran.Conf Telvaran.Tpl Telvaran.Drives Telvaran.001 Telvaran.db; do
  [ -s "$folder/$file" ] || fail "telvaran-setup did not make $file"
done
grep -q '^UpdateKey=.\+' "$folder/Telvaran.Conf" || fail "Telvaran.Conf without the folder's update key"
expect_version "$folder/Telvaran" Telvaran
expect_version "$folder/Ravelkin" Ravelkin
# Again, over a prepared folder: the settings stay as they are, the programs are renewed.
echo '; changed' >> "$folder/Telvaran.Conf"
before="$(cat "$folder/Telvaran.Conf")"
HOME="$work/home" "$root/usr/bin/telvaran-setup" "$folder" >/dev/null 2>&1 || fail "telvaran-setup a second time"
[ "$(cat "$folder/Telvaran.Conf")" = "$before" ] || fail "a second telvaran-setup changed Telvaran.Conf"
cmp -s "$root/usr/lib/telvaran/Ravelkin" "$folder/Ravelkin" || fail "Ravelkin not renewed"
# The desktop entry's start prepares the user's folder on first use and starts the copy there.
out="$(HOME="$work/home" XDG_DATA_HOME= TELVARAN_APPDIR= "$root/usr/bin/telvaran" --version)" || fail "telvaran --version failed"
[ "$out" = "Telvaran $version.0" ] || fail "telvaran --version printed '$out'"
[ -x "$work/home/.local/share/telvaran/Telvaran" ] || fail "telvaran did not prepare ~/.local/share/telvaran"
# Without a folder it says how it is used and changes nothing.
if "$root/usr/bin/telvaran-setup" >"$work/usage.log" 2>&1; then fail "telvaran-setup without a folder succeeded"; fi
grep -q 'Kullanım: telvaran-setup <klasör>' "$work/usage.log" || fail "no usage text: $(cat "$work/usage.log")"
echo "package $(basename "$deb") checked"
