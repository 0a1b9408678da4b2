#!/usr/bin/env bash
# Builds the Debian package from this build tree and checks what a user
# installing it gets: the control fields, the files in their places, no
# lintian error, and a program that runs from the unpacked tree.
set -euo pipefail
build_dir="$1"
version="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB -B "$work" --config "$build_dir/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack did not build the package"; }
deb="$work/tarnwick_${version}_amd64.deb"
[ -f "$deb" ] || fail "no $deb"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = tarnwick ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version)"
[ "$(field Architecture)" = amd64 ] || fail "Architecture is $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends="$(field Depends)"
for dep in libqt6core6 libqt6gui6 libqt6qml6 libqt6quick6 libqt6svg6 libicu72 libssl3 libre2-9 libfmt9 \
  qml6-module-qtquick-controls qml6-module-qtquick-dialogs fonts-dejavu-core fonts-wqy-microhei usbmuxd; do
  grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for path in ./usr/bin/tarnwick ./usr/share/applications/tarnwick.desktop \
  ./usr/share/icons/hicolor/scalable/apps/tarnwick.svg ./usr/share/man/man1/tarnwick.1.gz \
  ./usr/share/metainfo/tarnwick.metainfo.xml ./usr/share/doc/tarnwick/copyright \
  ./usr/share/doc/tarnwick/changelog.gz; do
  grep -qx "$path" <<<"$contents" || fail "the package lacks $path"
done
# Nothing of the build or the tests leaks into the package.
if grep -Ev '^\./usr/(bin/tarnwick|share/(applications|icons|man|metainfo|doc)(/|$))|^\./(usr/?)?$|^\./usr/(bin|share)/$' \
  <<<"$contents"; then
  fail "unexpected files in the package"
fi

# lintian: errors fail the test; warnings are listed in the README.
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log" >&2; fail "lintian reports errors"; }

dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/tarnwick" -h >"$work/help.txt" 2>&1 || fail "tarnwick -h from the package failed"
grep -q -- "-report" "$work/help.txt" || fail "tarnwick -h printed no usage"
echo "package $deb checked"
