#!/usr/bin/env bash
# Builds the Debian package and checks it as a user's system would meet it: lintian finds
# no error, it holds every file it should, the desktop entry and the AppStream metadata
# validate, and the programs taken out of it run --version.
set -euo pipefail
cd "$(dirname "$0")/../.."
deb=$(scripts/package | tail -1)
passed=0
failed=0
check() {
    local what=$1; shift
    if "$@"; then
        passed=$((passed + 1))
    else
        echo "FAIL: $what"
        failed=$((failed + 1))
    fi
}

lintian_out=$(lintian "$deb" 2>&1 | grep -v 'running with root privileges' || true)
echo "$lintian_out"
check "lintian reports no error" bash -c "! grep -q '^E:' <<<\"\$0\"" "$lintian_out"

contents=$(dpkg-deb --contents "$deb" | awk '{print $6}')
for file in \
    ./usr/bin/smartcar-replay ./usr/bin/smartcar-records ./usr/bin/smartcar-sample \
    ./usr/share/applications/io.github.smartcar_replay.desktop \
    ./usr/share/metainfo/io.github.smartcar_replay.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/io.github.smartcar_replay.svg \
    ./usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/io.github.smartcar_replay.png \
    ./usr/share/man/man1/{smartcar-replay,smartcar-records,smartcar-sample}.1.gz \
    ./usr/share/doc/smartcar-replay/copyright ./usr/share/doc/smartcar-replay/changelog.gz \
    ./usr/share/doc/smartcar-replay/README.md \
    ./usr/include/smartcar-algorithm.h; do
    check "the package holds $file" grep -qxF "$file" <<<"$contents"
done
check "the fonts for the captions are a dependency" \
    bash -c "dpkg-deb --field '$deb' Depends | grep -q fonts-noto-cjk"

check "desktop-file-validate" desktop-file-validate packaging/io.github.smartcar_replay.desktop
check "appstreamcli validate" appstreamcli validate --no-net packaging/io.github.smartcar_replay.metainfo.xml

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
version=$(sed -n 's/^project(smartcar_replay VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
for program in smartcar-replay smartcar-records smartcar-sample; do
    check "$program --version" bash -c \
        "[ \"\$('$unpacked/usr/bin/$program' --version)\" = '$program $version' ]"
    check "$program --help exits 0" "$unpacked/usr/bin/$program" --help >/dev/null
    check "$program with a bad option exits 2" bash -c \
        "'$unpacked/usr/bin/$program' --no-such-option 2>/dev/null; [ \$? -eq 2 ]"
done
# A team's replay program, made from the installed header, library and pkg-config file
# alone, replays the sample run.
flags() { PKG_CONFIG_PATH=$(dirname "$(find "$unpacked/usr/lib" -name smartcar-algorithm.pc)") \
    pkg-config --define-variable=prefix="$unpacked/usr" "$@" smartcar-algorithm; }
check "pkg-config finds smartcar-algorithm in the package" flags --libs
check "the example line finder builds with cc and pkg-config" bash -c \
    "cc examples/replay/line_finder.c $(flags --cflags --libs) -o '$unpacked/line_finder'"
check "its replay of the sample run answers every field" bash -c \
    "'$unpacked/usr/bin/smartcar-sample' --fields 50 '$unpacked/sample' >/dev/null &&
     '$unpacked/usr/bin/smartcar-records' replay '$unpacked/sample/d' \
         --algorithm '$unpacked/line_finder' --output '$unpacked/replayed' >/dev/null"
check "the manual page of smartcar-records has its exit statuses" bash -c \
    "zcat '$unpacked/usr/share/man/man1/smartcar-records.1.gz' | grep -q 'Exit status'"

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
