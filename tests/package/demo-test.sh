#!/usr/bin/env bash
# The README's demo command on a build with the tests off: scripts/install-dependencies.sh demo,
# the linux-release preset configured in a clean build folder (looking for GoogleTest or
# Benchmark fails the configuration), moxprint built and its demo run. Then every header and
# library the compiler and the linker took must come from a package of the demo's list or one
# those depend on, so that the demo's packages alone build it.
#
# Usage: demo-test.sh SOURCE_DIR
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source_dir=$(realpath "$1")
test_name=demo
source "$here/package-test-lib.sh"
need cmake dpkg apt-cache ldd
mkdir -p "$source_dir/build"
make_work "$source_dir/build"

"$source_dir/scripts/install-dependencies.sh" demo >"$work/install.log" 2>&1 ||
    fail "install-dependencies.sh demo failed: $(cat "$work/install.log")"
build=$work/build
(cd "$source_dir" && cmake --preset linux-release -B "$build" \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON) \
    >"$work/configure.log" 2>&1 || fail "configuring linux-release failed: $(cat "$work/configure.log")"
! grep -qi umockdev "$build/CMakeCache.txt" || fail "the configuration looked for umockdev"
cmake --build "$build" -j "$(nproc)" >"$work/build.log" 2>&1 || fail "building failed: $(tail -40 "$work/build.log")"
"$build/moxprint" demo >"$work/demo.out" 2>&1 || fail "moxprint demo failed: $(cat "$work/demo.out")"
for text in 'CloseNetServ()' 'partial cut'; do
    grep -qF "$text" "$work/demo.out" || fail "the demo shows no '$text': $(cat "$work/demo.out")"
done

# The packages that the demo's list brings in.
mapfile -t demo_packages < <("$source_dir/scripts/install-dependencies.sh" --list demo)
apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts \
    --no-breaks --no-replaces --no-enhances "${demo_packages[@]}" |
    sed -n 's/^<\{0,1\}\([^ >:]*\).*/\1/p' | sort -u >"$work/allowed"

# What the build used: the compiler's dependency files, the libraries on the link lines and
# what the programs load.
{
    find "$build" -name '*.o.d' -exec cat {} + | tr ' \\' '\n\n' | grep '^/'
    find "$build" -name link.txt -exec cat {} + | tr ' ' '\n' | grep '^/.*\.so' || true
    ldd "$build/moxprint" "$build/libMoxPrinterDll.so" | grep -o '/[^ ]*' || true
} | grep -v -e "^$source_dir/" -e '^/dev/' | xargs -r realpath -e | sort -u >"$work/used"
[ -s "$work/used" ] || fail "found no headers or libraries the build used"
while read -r file; do
    owner=$(dpkg -S "$file" 2>/dev/null || dpkg -S "${file#/usr}" 2>/dev/null || true)
    [ -n "$owner" ] || fail "$file, used by the build, belongs to no Debian package"
    package=${owner%%:*}
    grep -qx "$package" "$work/allowed" ||
        fail "$file comes from $package, which the demo's package list does not bring in"
done < <(sort -u "$work/used")
echo "demo-test: built from $(wc -l <"$work/used") files of the demo's packages, and the demo ran"
