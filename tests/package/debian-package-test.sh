#!/usr/bin/env bash
# The Debian package: cpack -G DEB from the build tree, its contents and dependencies, then
# apt-get install, /usr/bin/moxprint --version, and apt-get purge leaving nothing behind.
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

# Inside the namespace: $2 is the package, $3 the folder for the layers, $4 the version.
if [ "${1:-}" = --inside ]; then
    deb=$2 layers=$3 version=$4
    mount -t tmpfs mox-package-test "$layers"
    for dir in usr etc var; do
        mkdir -p "$layers/$dir/upper" "$layers/$dir/work"
        mount -t overlay overlay \
            -o "lowerdir=/$dir,upperdir=$layers/$dir/upper,workdir=$layers/$dir/work" "/$dir"
    done
    export DEBIAN_FRONTEND=noninteractive
    files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }')
    apt-get install -y -q "$deb" >"$layers/install.log" 2>&1 ||
        fail "apt-get install failed: $(cat "$layers/install.log")"
    dpkg-query -W -f='${Status}' moxprinterdll | grep 'install ok installed' >/dev/null ||
        fail "dpkg does not list moxprinterdll as installed"
    [ "$(/usr/bin/moxprint --version)" = "moxprint $version" ] ||
        fail "/usr/bin/moxprint --version does not say moxprint $version"
    ldconfig -p | grep 'libMoxPrinterDll.so.1 ' >/dev/null || fail "the loader's cache lacks libMoxPrinterDll.so.1"
    [ "$(pkg-config --modversion MoxPrinterDll)" = "$version" ] || fail "pkg-config does not find MoxPrinterDll $version"
    echo "installed: $(/usr/bin/moxprint --version)"

    apt-get purge -y -q moxprinterdll >"$layers/remove.log" 2>&1 ||
        fail "apt-get purge failed: $(cat "$layers/remove.log")"
    ! dpkg-query -W -f='${Status}' moxprinterdll 2>/dev/null | grep 'installed' >/dev/null ||
        fail "dpkg still lists moxprinterdll"
    for file in $files; do
        [ ! -e "$file" ] && [ ! -L "$file" ] || fail "$file is left after the purge"
    done
    ! ldconfig -p | grep libMoxPrinterDll >/dev/null || fail "the loader's cache still names libMoxPrinterDll"
    # Nothing of the package's is left in the layers (a removed file of the real system would show
    # as a whiteout, a character device, which is not looked at).
    left=$(find "$layers"/*/upper \( -type f -o -type l \) -iname '*moxprint*')
    [ -z "$left" ] || fail "left after the purge: $left"
    echo "removed cleanly"
    exit 0
fi

build_dir=$(realpath "$1")
need cpack dpkg-deb dpkg-shlibdeps apt-get unshare
[ "$(id -u)" -eq 0 ] || fail "needs root, for the private mount namespace and for apt-get"
make_work "$build_dir"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build_dir/CMakeCache.txt")

(cd "$build_dir" && cpack -G DEB -B "$work/deb") >"$work/cpack.log" 2>&1 ||
    fail "cpack -G DEB failed: $(cat "$work/cpack.log")"
deb=$work/deb/moxprinterdll_${version}_amd64.deb
[ -f "$deb" ] || fail "cpack made no $(basename "$deb"): $(ls "$work/deb")"

dpkg-deb -c "$deb" >"$work/contents"
echo "--- $(basename "$deb"):"
cat "$work/contents"
for file in /usr/bin/moxprint "/usr/lib/libMoxPrinterDll.so.$version" /usr/include/MoxPrinterDll.h \
            /usr/lib/cmake/MoxPrinterDll/MoxPrinterDllConfig.cmake /usr/lib/pkgconfig/MoxPrinterDll.pc \
            /usr/lib/udev/rules.d/60-moxprinterdll-usb-printers.rules \
            /usr/share/doc/moxprinterdll/copyright /usr/lib/cups/backend/moxprint \
            /usr/share/man/man1/moxprint.1.gz /usr/share/doc/moxprinterdll/README.md \
            /usr/share/doc/moxprinterdll/bindings/python/moxprinter/__init__.py; do
    grep -q "\.$file\$" "$work/contents" || fail "the package lacks $file"
done
grep -q '^-rwxr-xr-x root/root .* \./usr/lib/cups/backend/moxprint$' "$work/contents" ||
    fail "the spooler backend is not root's with mode 755"
grep -q '\./usr/lib/libMoxPrinterDll.so.1 -> libMoxPrinterDll.so.'"$version" "$work/contents" &&
    grep -q '\./usr/lib/libMoxPrinterDll.so -> libMoxPrinterDll.so.1$' "$work/contents" ||
    fail "the package lacks the library's links"
# The man page is moxprint's own help, under its own name.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/moxprint.1.gz | gzip -dc |
    grep -q '^moxprint \\- prints on ESC/POS receipt printers' ||
    fail "the man page does not name moxprint"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/pkgconfig/MoxPrinterDll.pc | grep -x 'prefix=/usr' >/dev/null ||
    fail "the package's pkg-config file does not name the prefix /usr"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/lib/systemd/user/moxprint-bridge.service |
    grep -x 'ExecStart=/usr/bin/moxprint bridge --foreground' >/dev/null ||
    fail "the package's user unit does not start /usr/bin/moxprint"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libc6 libstdc++6 libusb-1.0-0 fonts-dejavu-core fonts-droid-fallback; do
    [[ "$depends, " == *"$package "* || "$depends, " == *"$package,"* ]] ||
        fail "the package does not depend on $package: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"

mkdir "$work/layers"
unshare --mount --propagation private bash "$0" --inside "$deb" "$work/layers" "$version"
echo "debian-package-test: $(basename "$deb") installed and removed cleanly"
