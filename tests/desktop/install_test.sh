#!/usr/bin/env bash
# cmake --install puts the programs, their run-time libraries, launchers, icons and manual pages in
# place, and the installed Quillmox converts a table; CPack makes a Debian package of the same files.
# Usage: install_test.sh BUILD_DIR DEMO_FILES
set -u
build=$(cd "$1" && pwd)
demo=$(cd "$2" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

DESTDIR=$root/stage cmake --install "$build" --prefix /usr >"$root/install.log" 2>&1 || { cat "$root/install.log"; exit 1; }
usr=$root/stage/usr
wanted=(
  bin/quillmox bin/raskovel lib/fernwick/vmq.so lib/fernwick/bwcc.so lib/fernwick/zorbeam.so
  lib/fernwick/fltk_backend.so
  share/fernwick/MERIDOLF.HLP share/man/man1/quillmox.1.gz share/man/man1/raskovel.1.gz
  share/doc/fernwick/copyright share/doc/fernwick/changelog.gz
)
for program in quillmox raskovel; do
  wanted+=(share/applications/$program.desktop share/icons/hicolor/scalable/apps/$program.svg
           share/icons/hicolor/48x48/apps/$program.png share/icons/hicolor/128x128/apps/$program.png)
  # Each launcher starts its program by the name installed in bin/, with its icon and window class.
  entry=$usr/share/applications/$program.desktop
  grep -q "^Exec=$program\\b" "$entry" || fail "$program.desktop does not start $program"
  grep -q "^Icon=$program$" "$entry" || fail "$program.desktop names another icon"
  "$usr/bin/$program" --version | grep -q "^$program (Fernwick) [0-9]" || fail "the installed $program has no version"
done
for file in "${wanted[@]}"; do
  [ -s "$usr/$file" ] || fail "cmake --install did not install $file"
done

# The installed program finds its driver beside it, in ../lib/fernwick.
work=$root/work
mkdir -p "$work" "$root/settings"
cp "$demo/cust.dbf" "$demo/cust.dbt" "$work/"
(cd "$work" && env -u FERNWICK_LIBPATH FERNWICK_WINDIR="$root/settings" "$usr/bin/quillmox" --convert cust.dbf cust.txt \
   2>"$root/convert.err")
[ $? -eq 0 ] && [ "$(wc -l <"$work/cust.txt")" -eq 3 ] || fail "the installed quillmox did not convert: $(cat "$root/convert.err")"

# The package holds what the install step puts in place.
(cd "$build" && cpack -G DEB -B "$root/package" >"$root/cpack.log" 2>&1) || { cat "$root/cpack.log"; exit 1; }
deb=$(ls "$root"/package/*.deb)
listing=$(dpkg-deb -c "$deb")
for file in "${wanted[@]}"; do
  grep -q " \\./usr/$file$" <<<"$listing" || fail "the package does not hold /usr/$file"
done
dpkg-deb -f "$deb" Depends | grep -q libfltk || fail "the package does not depend on FLTK's library"
# The manual pages read as manual pages; the changelog's newest entry is this version's.
for program in quillmox raskovel; do
  zcat "$usr/share/man/man1/$program.1.gz" | grep -q "^\.TH ${program^^} 1" || fail "$program.1.gz is no manual page"
done
version=$("$usr/bin/quillmox" --version | sed 's/.* //')
[ "$(zcat "$usr/share/doc/fernwick/changelog.gz" | head -n 1)" = "fernwick ($version) unstable; urgency=medium" ] ||
  fail "the changelog's newest entry is not version $version: $(zcat "$usr/share/doc/fernwick/changelog.gz" | head -n 1)"
# No maintainer script: the run-time libraries are the programs' own, which need no ldconfig.
[ -z "$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'post|pre')" ] || fail "the package has maintainer scripts"
# lintian finds no error and no warning.
if command -v lintian >/dev/null 2>&1; then
  findings=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -E '^[EW]: ')
  [ -z "$findings" ] || fail "lintian: $findings"
else
  echo "lintian is not installed: the package is not checked by it"
fi

[ $failed -eq 0 ] && echo "install: all files in place"
exit $failed
