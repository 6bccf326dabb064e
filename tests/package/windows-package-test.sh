#!/usr/bin/env bash
# The Windows release zip: its files (the bindings' sources among them), then a program with no C
# runtime built against it twice, linked by lld-link with the import library for Microsoft's
# linker and by MinGW with the MinGW one, each run under Wine printing through the DLL to the
# zip's moxprint.exe serve on loopback.
#
# Usage: windows-package-test.sh BUILD_DIR ZIP
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build_dir=$(realpath "$1")
zip=$(realpath "$2")
test_name=windows-package
source "$here/package-test-lib.sh"
source "$here/../wine/wine-prefix.sh"
need cmake clang lld-link llvm-dlltool llvm-readobj i686-w64-mingw32-gcc python3 zbarimg
make_work "$build_dir"
# The build's own prefix, before anything can fail: the clean-up stops only its wineserver.
use_wine_prefix "$build_dir"
trap 'stop_serve; wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

name=$(basename "$zip" .zip)
(cd "$work" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
package=$work/$name
(cd "$package" && find . -type f | sort) >"$work/files"
echo "--- $(basename "$zip"):"
cat "$work/files"
# The fonts moxprint.exe draws pictures with, as Debian's font packages have them.
fonts="DejaVuSansMono.ttf DejaVuSansMono-Bold.ttf DroidSansFallbackFull.ttf"
for font in $fonts; do
    debian_font=$(find /usr/share/fonts/truetype -name "$font" | head -n 1)
    cmp -s "$debian_font" "$package/fonts/$font" || fail "fonts/$font is not Debian's $debian_font"
done
# libqrencode's source as built, named by the package's own record of it.
qrencode_source=$(awk -F'\t' '$1 == "qrencode" { print $1 "_" $2 ".dsc", $3 }' \
    "$package/third-party/SOURCES.txt" 2>/dev/null) || fail "no third-party/SOURCES.txt"
[ -n "$qrencode_source" ] || fail "third-party/SOURCES.txt names no qrencode source"
printf './%s\n' LICENSE.txt MoxPrinterDll.dll README.txt include/MoxPrinterDll.h \
    lib/MoxPrinterDll.def lib/MoxPrinterDll.lib lib/libMoxPrinterDll.dll.a moxprint.exe \
    MoxReceipt.dll include/MoxReceipt.h lib/MoxReceipt.def lib/libMoxReceipt.dll.a \
    THIRD-PARTY.txt third-party/SOURCES.txt third-party/licenses/libqrencode-COPYING.txt \
    third-party/licenses/zint-LICENSE.txt third-party/SOURCES-civetweb.txt \
    third-party/licenses/civetweb-LICENSE.txt $(printf 'third-party/source/%s ' $qrencode_source) \
    third-party/licenses/zlib-LICENSE.txt third-party/licenses/libpng-LICENSE.txt \
    third-party/licenses/freetype-LICENSE.txt third-party/licenses/DejaVu-fonts-LICENSE.txt \
    third-party/licenses/DroidSansFallback-LICENSE.txt $(printf 'fonts/%s ' $fonts) |
    sort | diff - <(grep -v '^\./bindings/' "$work/files") >&2 ||
    fail "the zip does not hold exactly the files above, beside bindings/"

# The bindings as they are in the source: every file of theirs and nothing that a build or git
# leaves. The source's list comes from git where the source is a checkout.
source_dir=$(realpath "$here/../..")
sed -n 's|^\./\(bindings/\)|\1|p' "$work/files" >"$work/bindings"
for file in bindings/README.md bindings/csharp/MoxPrinter.cs bindings/csharp/PrinterConnection.cs \
    bindings/csharp/MoxPrinter.dll.config bindings/csharp/Example/ReceiptExample.cs \
    bindings/python/pyproject.toml bindings/python/moxprinter/__init__.py \
    bindings/python/examples/receipt.py bindings/pascal/MoxPrinterDll.pas bindings/vb6/MoxPrinterDll.bas; do
    grep -qxF "$file" "$work/bindings" || fail "the zip lacks $file"
done
! grep -E '(^|/)(__pycache__|[^/]*\.egg-info|build|dist|bin|obj|\.git[a-z]*)(/|$)' "$work/bindings" >&2 ||
    fail "the zip's bindings hold the files above, which are no binding's source"
if git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source_dir" ls-files --cached --others --exclude-standard bindings | grep -vE '(^|/)\.git[a-z]*$' | sort |
        diff - "$work/bindings" >&2 || fail "the zip's bindings/ differs from the source's"
fi

# The few kernel32 calls the program makes, as an import library of their own: no SDK needed.
printf 'LIBRARY KERNEL32.dll\nEXPORTS\n%s\n' GetStdHandle@4 WriteFile@20 GetCommandLineA@0 \
    ExitProcess@4 >"$work/kernel32.def"
llvm-dlltool -m i386 -k -d "$work/kernel32.def" -l "$work/kernel32.lib" || fail "llvm-dlltool failed"

clang --target=i686-pc-windows-msvc -ffreestanding -fno-builtin -O1 -Wall -Werror \
    -I "$package/include" -c "$here/windows/NoRuntimeCaller.c" -o "$work/caller.obj" ||
    fail "clang (Microsoft's ABI) cannot compile against the zip's header"
lld-link /nologo /entry:Start /subsystem:console /nodefaultlib /out:"$package/msvc_caller.exe" \
    "$work/caller.obj" "$package/lib/MoxPrinterDll.lib" "$work/kernel32.lib" ||
    fail "lld-link cannot link with the zip's MoxPrinterDll.lib"
i686-w64-mingw32-gcc -ffreestanding -nostdlib -O1 -Wall -Werror -I "$package/include" \
    "$here/windows/NoRuntimeCaller.c" -e _Start -o "$package/mingw_caller.exe" \
    -L "$package/lib" -lMoxPrinterDll -lkernel32 ||
    fail "MinGW cannot link with the zip's libMoxPrinterDll.dll.a"

# The programs import only kernel32 and the DLL, and the DLL's functions by their plain names.
for program in msvc_caller mingw_caller; do
    llvm-readobj --coff-imports "$package/$program.exe" >"$work/$program.imports"
    modules=$(sed -n 's/^ *Name: //p' "$work/$program.imports" | tr '[:upper:]' '[:lower:]' | sort | xargs)
    [ "$modules" = "kernel32.dll moxprinterdll.dll" ] || fail "$program.exe imports $modules"
    grep -q 'Symbol: InitNetSev (' "$work/$program.imports" ||
        fail "$program.exe does not import InitNetSev by its plain name: $(cat "$work/$program.imports")"
done

start_virtual_printer wine "$package/moxprint.exe" serve --listen 127.0.0.1:0 --raw "$(winepath -w "$work/raw.bin")"
: >"$work/expected.bin"
for program in msvc_caller mingw_caller; do
    (cd "$package" && wine "$program.exe" "$port") >"$work/$program.out" 2>&1 ||
        fail "$program.exe failed: $(cat "$work/$program.out")"
    grep -q 'printed through MoxPrinterDll' "$work/$program.out" || fail "$program.exe said: $(cat "$work/$program.out")"
    printf 'Hello through an import library\n\x1dV\x01' >>"$work/expected.bin"
    expect_received "$work/expected.bin"
done
stop_serve

# The zip's moxprint.exe draws the picture the Linux build draws, from the fonts beside it; one
# font gone, it says which and where it belongs, and draws nothing.
python3 "$here/../../tools/tests/end-to-end/picture-reference.py" check \
    "$here/../../tools/tests/fixtures/picture-reference.png" "$work/pictures" -- \
    wine "$package/moxprint.exe" || fail "the zip's moxprint.exe does not draw the reference picture"
mv "$package/fonts/DroidSansFallbackFull.ttf" "$work/"
status=0
(cd "$work/pictures" && wine "$package/moxprint.exe" render job.bin --png gone.png) \
    >"$work/gone.out" 2>&1 || status=$?
[ "$status" -eq 2 ] || fail "render without a font exited $status: $(cat "$work/gone.out")"
grep -qF 'fonts\DroidSansFallbackFull.ttf is missing; it belongs in the fonts folder beside moxprint.exe' \
    "$work/gone.out" || fail "render without a font said: $(cat "$work/gone.out")"
[ ! -e "$work/pictures/gone.png" ] || fail "render without a font left a picture"
echo "windows-package-test: both programs printed through the zip's DLL; its moxprint.exe draws pictures"
