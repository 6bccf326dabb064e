#!/usr/bin/env bash
# Builds the web server library of moxprint bridge (civetweb) as a static library from Debian's
# source package, the same version as libcivetweb-dev when that is installed. Debian's own build
# cannot use OpenSSL 3 and has no IPv6, and Debian has none for MinGW.
#
# Usage: build-civetweb.sh PREFIX CC AR tls|no-tls
#   CC and AR: the build tree's C compiler and archiver (the host's, or MinGW's).
#   tls: linked to the system's OpenSSL 3 (its headers needed here, its libraries by the user).
#   PREFIX gets include/civetweb.h, lib/libcivetweb.a, LICENSE.md and SOURCES.txt (the package
#   and version used). Nothing is done when PREFIX is already complete for these arguments.
# Needs Debian's source list (deb-src), which scripts/install-dependencies.sh adds.
set -euo pipefail

if [ $# -ne 4 ] || { [ "$4" != tls ] && [ "$4" != no-tls ]; }; then
    echo "usage: $0 PREFIX CC AR tls|no-tls" >&2
    exit 2
fi
mkdir -p "$1"
prefix=$(cd "$1" && pwd)
cc=$2 ar=$3 mode=$4
scripts=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=debian-source.sh
source "$scripts/debian-source.sh"
start_prefix "$prefix" "$0" "$cc $ar $mode"

fetch_source civetweb libcivetweb-dev

# WebSocket for /v1/events, IPv6 for [::1]; the bridge answers every path itself, so no files
# and no CGI.
flags=(-O2 -fPIC -DNDEBUG -DUSE_WEBSOCKET -DUSE_IPV6 -DNO_FILES -DNO_CGI
       -I"$work/civetweb/include")
if [ "$mode" = tls ]; then
    flags+=(-DNO_SSL_DL -DOPENSSL_API_3_0)
else
    flags+=(-DNO_SSL)
fi
# Its own code's warnings are upstream's; the project's flags do not apply to it.
"$cc" "${flags[@]}" -w -c "$work/civetweb/src/civetweb.c" -o "$work/civetweb.o"
"$ar" rcs "$prefix/lib/libcivetweb.a" "$work/civetweb.o"
install -m 644 "$work/civetweb/include/civetweb.h" "$prefix/include/"
install -m 644 "$work/civetweb/LICENSE.md" "$prefix/"

{
    echo "Static civetweb ($mode) built from Debian's source package:"
    echo "source package, Debian version, upstream tarball, its SHA-256 (as in the .dsc)"
    cat "$work/fetched"
    echo "built by: $built_by"
} >"$sources_file.part"
mv "$sources_file.part" "$sources_file"
