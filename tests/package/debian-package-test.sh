#!/usr/bin/env bash
# The Debian packages: cpack -G DEB from the build tree makes a runtime package for each library,
# the -dev package and moxprint. lintian finds no error in any; each holds its own files, in the
# multiarch folder for the libraries; their dependencies. Then all four are installed with apt-get,
# used (moxprint, the loader's cache, pkg-config, a C program built against the -dev package both
# through find_package and through pkg-config, printing to the installed moxprint serve) and
# purged, leaving nothing behind.
#
# The install is the real one, into this machine's own /usr, /etc and /var, but each seen
# through a copy-on-write layer in a private mount namespace: dpkg and apt resolve against the
# machine's real package database, and whatever happens (a failure half way, a killed test) the
# machine itself is never changed. Installing for real would leave a reused CI machine, or the
# other builds running on it, with a system-wide copy of the library.
#
# Usage: debian-package-test.sh BUILD_DIR
set -euo pipefail
here=$(dirname "$(realpath "$0")")
test_name=debian-package
source "$here/package-test-lib.sh"

# Inside the namespace: $2 the folder for the layers, $3 the version, $4 the multiarch folder's
# name, then the packages' files.
if [ "${1:-}" = --inside ]; then
    layers=$2 version=$3 multiarch=$4 major=${3%%.*}
    shift 4
    debs=("$@")
    mount -t tmpfs mox-package-test "$layers"
    for dir in usr etc var; do
        mkdir -p "$layers/$dir/upper" "$layers/$dir/work"
        mount -t overlay overlay \
            -o "lowerdir=/$dir,upperdir=$layers/$dir/upper,workdir=$layers/$dir/work" "/$dir"
    done
    work=$layers
    # The loader names /lib for /usr/lib where the two are one folder.
    loader_dir="(/usr)?/lib/$multiarch"
    trap stop_serve EXIT
    export DEBIAN_FRONTEND=noninteractive
    packages=()
    for deb in "${debs[@]}"; do packages+=("$(dpkg-deb -f "$deb" Package)"); done
    files=$(for deb in "${debs[@]}"; do
        dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }'
    done)
    apt-get install -y -q "${debs[@]}" >"$layers/install.log" 2>&1 ||
        fail "apt-get install failed: $(cat "$layers/install.log")"
    for package in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$package" | grep 'install ok installed' >/dev/null ||
            fail "dpkg does not list $package as installed"
    done
    [ "$(/usr/bin/moxprint --version)" = "moxprint $version" ] ||
        fail "/usr/bin/moxprint --version does not say moxprint $version"
    for library in MoxPrinterDll MoxReceipt; do
        ldconfig -p | grep -F "lib$library.so.$major (" | grep -E "=> $loader_dir/" >/dev/null ||
            fail "the loader's cache lacks /usr/lib/$multiarch/lib$library.so.$major"
        [ "$(pkg-config --modversion "$library")" = "$version" ] ||
            fail "pkg-config does not find $library $version"
        pc_libdir=$(pkg-config --variable=libdir "$library")
        [ "$pc_libdir" = "/usr/lib/$multiarch" ] ||
            fail "pkg-config gives $library's libdir as $pc_libdir"
    done
    echo "installed: $(/usr/bin/moxprint --version)"

    # A user's program built against the installed headers and links, found the two usual ways.
    consumer=$here/consumer
    log=$layers/build.log
    cmake -S "$consumer" -B "$layers/find-package" -DMOX_CONSUME=find-package >"$log" 2>&1 &&
        cmake --build "$layers/find-package" >>"$log" 2>&1 ||
        fail "building with find_package against the package failed: $(cat "$log")"
    found=$(sed -n 's/^MoxPrinterDll_DIR:PATH=//p' "$layers/find-package/CMakeCache.txt")
    [ "$found" = "/usr/lib/$multiarch/cmake/MoxPrinterDll" ] ||
        fail "find_package took the CMake files in $found, not the package's"
    mkdir "$layers/pkg-config"
    # shellcheck disable=SC2046
    cc "$consumer/receipt.c" -o "$layers/pkg-config/receipt" \
        $(pkg-config --cflags --libs MoxPrinterDll) ||
        fail "compiling with pkg-config's flags against the package failed"
    start_virtual_printer /usr/bin/moxprint serve --listen 127.0.0.1:0 --raw "$work/raw.bin"
    for mode in find-package pkg-config; do
        program=$layers/$mode/receipt
        ldd "$program" | grep -E "=> $loader_dir/libMoxPrinterDll\.so\.$major " >/dev/null ||
            fail "the program built with $mode does not load the packaged library: $(ldd "$program")"
        text="Hello from the Debian package, $mode"$'\n'
        "$program" "$port" "$text" || fail "the program built with $mode failed (exit $?)"
        # The printer keeps everything it received: each program's job follows the last one's.
        printf '%s\x1dV\x01' "$text" >>"$work/expected.bin"
        expect_received "$work/expected.bin"
    done
    stop_serve
    echo "a program built against the -dev package printed through the packaged library"

    apt-get purge -y -q "${packages[@]}" >"$layers/remove.log" 2>&1 ||
        fail "apt-get purge failed: $(cat "$layers/remove.log")"
    for package in "${packages[@]}"; do
        ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep 'installed' >/dev/null ||
            fail "dpkg still lists $package"
    done
    for file in $files; do
        [ ! -e "$file" ] && [ ! -L "$file" ] || fail "$file is left after the purge"
    done
    ! ldconfig -p | grep -E 'libMox(PrinterDll|Receipt)' >/dev/null ||
        fail "the loader's cache still names the libraries"
    # Nothing of the packages' is left in the layers (a removed file of the real system would show
    # as a whiteout, a character device, which is not looked at).
    left=$(find "$layers"/*/upper \( -type f -o -type l \) -iname '*mox*')
    [ -z "$left" ] || fail "left after the purge: $left"
    echo "removed cleanly"
    exit 0
fi

build_dir=$(realpath "$1")
need cpack dpkg-deb dpkg-shlibdeps dpkg-architecture apt-get unshare lintian cmake cc pkg-config
[ "$(id -u)" -eq 0 ] || fail "needs root, for the private mount namespace and for apt-get"
make_work "$build_dir"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")
major=${version%%.*}
arch=$(dpkg --print-architecture)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null)
printer=libmoxprinterdll$major receipt=libmoxreceipt$major dev=libmoxprinterdll-dev tool=moxprint
libdir=/usr/lib/$multiarch

(cd "$build_dir" && cpack -G DEB -B "$work/deb") >"$work/cpack.log" 2>&1 ||
    fail "cpack -G DEB failed: $(cat "$work/cpack.log")"
debs=()
for package in "$printer" "$receipt" "$dev" "$tool"; do
    deb=$work/deb/${package}_${version}_${arch}.deb
    [ -f "$deb" ] || fail "cpack made no $(basename "$deb"): $(ls "$work/deb")"
    debs+=("$deb")
done
deb_of() { echo "$work/deb/${1}_${version}_${arch}.deb"; }
# The path of each entry, with " -> TARGET" for a link.
contents_of() {
    dpkg-deb -c "$(deb_of "$1")" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ *\./, ""); print }'
}
extract() { dpkg-deb --fsys-tarfile "$(deb_of "$1")" | tar -xO ".$2"; }

# lintian: warnings are allowed, errors are not.
lintian_status=0
lintian "${debs[@]}" >"$work/lintian.txt" 2>&1 || lintian_status=$?
echo "--- lintian:"
cat "$work/lintian.txt"
! grep -q '^E:' "$work/lintian.txt" || fail "lintian reports errors (above)"
[ "$lintian_status" -eq 0 ] || fail "lintian failed (exit $lintian_status)"

# Each package: its section, version, a synopsis with a long description, and its doc folder.
while read -r package section; do
    deb=$(deb_of "$package")
    contents_of "$package" >"$work/$package.contents"
    dpkg-deb -c "$deb" >"$work/$package.listing"
    echo "--- $(basename "$deb"):"
    cat "$work/$package.listing"
    [ "$(dpkg-deb -f "$deb" Section)" = "$section" ] || fail "$package's section is not $section"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "$package's version is not $version"
    [ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 3 ] || fail "$package has no long description"
    for file in copyright changelog.gz; do
        grep -qx "/usr/share/doc/$package/$file" "$work/$package.contents" ||
            fail "$package lacks /usr/share/doc/$package/$file"
    done
done <<EOF
$printer libs
$receipt libs
$dev libdevel
$tool utils
EOF

# The files each package must hold.
while read -r package entry; do
    grep -qxF "$entry" "$work/$package.contents" || fail "$package lacks $entry"
done <<EOF
$printer $libdir/libMoxPrinterDll.so.$version
$printer $libdir/libMoxPrinterDll.so.$major -> libMoxPrinterDll.so.$version
$printer /usr/lib/udev/rules.d/60-moxprinterdll-usb-printers.rules
$receipt $libdir/libMoxReceipt.so.$version
$receipt $libdir/libMoxReceipt.so.$major -> libMoxReceipt.so.$version
$dev /usr/include/MoxPrinterDll.h
$dev /usr/include/MoxReceipt.h
$dev $libdir/libMoxPrinterDll.so -> libMoxPrinterDll.so.$major
$dev $libdir/libMoxReceipt.so -> libMoxReceipt.so.$major
$dev $libdir/cmake/MoxPrinterDll/MoxPrinterDllConfig.cmake
$dev $libdir/cmake/MoxPrinterDll/MoxPrinterDllConfigVersion.cmake
$dev $libdir/pkgconfig/MoxPrinterDll.pc
$dev $libdir/pkgconfig/MoxReceipt.pc
$tool /usr/bin/moxprint
$tool /usr/share/man/man1/moxprint.1.gz
$tool /usr/lib/cups/backend/moxprint
$tool /usr/lib/systemd/user/moxprint-bridge.service
$tool /usr/share/doc/$tool/README.md
$tool /usr/share/doc/$tool/moxprint.md
$tool /usr/share/doc/$tool/bindings/python/moxprinter/__init__.py
EOF

# The files only one package may hold (none: no package may), as extended regular expressions.
while read -r owner pattern; do
    for package in "$printer" "$receipt" "$dev" "$tool"; do
        [ "$package" = "$owner" ] && continue
        held=$(grep -v '/$' "$work/$package.contents" | grep -E "$pattern") || continue
        fail "$package holds $held, which belongs in ${owner/#none/no package}"
    done
done <<EOF
$dev ^/usr/include/
$dev \.so( ->|$)
$dev /(cmake|pkgconfig)/
$tool ^/usr/bin/
$tool ^/usr/share/man/
$tool ^/usr/lib/cups/
none ^/usr/lib/[^/]+\.so
none ^/usr/local/
EOF

grep -q '^-rwxr-xr-x root/root .* \./usr/lib/cups/backend/moxprint$' "$work/$tool.listing" ||
    fail "the spooler backend is not root's with mode 755"
# The man page is moxprint's own help, under its own name.
extract "$tool" /usr/share/man/man1/moxprint.1.gz | gzip -dc |
    grep '^moxprint \\- prints on ESC/POS receipt printers' >/dev/null ||
    fail "the man page does not name moxprint"
for pc in MoxPrinterDll MoxReceipt; do
    extract "$dev" "$libdir/pkgconfig/$pc.pc" >"$work/$pc.pc"
    grep -qx 'prefix=/usr' "$work/$pc.pc" &&
        grep -qxF "libdir=\${prefix}/lib/$multiarch" "$work/$pc.pc" ||
        fail "$pc.pc does not name the prefix /usr and libdir lib/$multiarch: $(cat "$work/$pc.pc")"
done
extract "$tool" /usr/lib/systemd/user/moxprint-bridge.service |
    grep -x 'ExecStart=/usr/bin/moxprint bridge --foreground' >/dev/null ||
    fail "the package's user unit does not start /usr/bin/moxprint"
extract "$printer" "/usr/share/doc/$printer/copyright" | sed -n 1p |
    grep -x 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' >/dev/null ||
    fail "$printer's copyright is not in Debian's machine-readable format"

# Dependencies: a bare name is any version of it, one with "(= ...)" that exact version.
while read -r package needed; do
    depends=$(dpkg-deb -f "$(deb_of "$package")" Depends)
    [[ ", $depends, " == *", $needed, "* || ", $depends, " == *", $needed ("* ]] ||
        fail "$package does not depend on $needed: $depends"
done <<EOF
$printer libc6
$printer libstdc++6
$printer libusb-1.0-0
$receipt $printer (= $version)
$dev $printer (= $version)
$dev $receipt (= $version)
$tool $printer (= $version)
$tool fonts-dejavu-core
$tool fonts-droid-fallback
EOF
# Each library's shlibs entry, so that packages built against it get a dependency; the loader's
# cache comes from the ldconfig trigger.
while read -r package library; do
    shlibs=$(dpkg-deb -I "$(deb_of "$package")" shlibs)
    grep -xF "$library $major $package (>= $version)" <<<"$shlibs" >/dev/null ||
        fail "$package's shlibs lacks $library $major: $shlibs"
    dpkg-deb -I "$(deb_of "$package")" triggers | grep -x 'activate-noawait ldconfig' >/dev/null ||
        fail "$package does not activate the ldconfig trigger"
done <<EOF
$printer libMoxPrinterDll
$receipt libMoxReceipt
EOF

mkdir "$work/layers"
unshare --mount --propagation private \
    bash "$0" --inside "$work/layers" "$version" "$multiarch" "${debs[@]}"
echo "debian-package-test: the four packages passed lintian, installed, worked and were removed" \
     "cleanly"
