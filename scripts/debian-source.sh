# Fetching Debian's source packages, for the scripts that build libraries Debian has no build of
# that the project can use. Sourced.

# Exits when PREFIX was built by this text of the calling SCRIPT (and this file) with these
# ARGUMENTS, as its SOURCES.txt's last line says; else empties PREFIX with include/ and lib/, and
# sets sources_file, built_by (for that line) and work, a folder removed on exit.
start_prefix() {
    local prefix=$1 script=$2 arguments=${3:-}
    sources_file=$prefix/SOURCES.txt
    built_by=$( (cat "$script" "${BASH_SOURCE[0]}"; echo "$arguments") | sha256sum | cut -d' ' -f1)
    if [ -f "$sources_file" ] && grep -qx "built by: $built_by" "$sources_file"; then
        exit 0
    fi
    work=$prefix.work
    rm -rf "$prefix" "$work"
    mkdir -p "$prefix"/include "$prefix"/lib "$work"
    trap 'rm -rf "$work"' EXIT
}

# Debian's version of the binary package's source when it is installed, else the newest.
source_request() {
    local source=$1 binary=$2 version
    version=$(dpkg-query -W -f='${Version}' "$binary" 2>/dev/null || true)
    if [ -n "$version" ]; then echo "$source=$version"; else echo "$source"; fi
}

# A field of a .dsc, such as Version.
dsc_field() {
    sed -n "s/^$2: //p" "$1" | head -n 1
}

# The other versions of a source package with the same upstream part as VERSION, newest first:
# a mirror may lack a security update's files while an older revision names the same tarball.
same_upstream_versions() {
    local source=$1 version=$2 other
    apt-cache showsrc "$source" 2>/dev/null | sed -n 's/^Version: //p' | sort -u -r -V |
        while read -r other; do
            if [ "$other" != "$version" ] && [ "${other%-*}" = "${version%-*}" ]; then
                echo "$other"
            fi
        done
}

# Downloads a source package's files as apt-get source REQUEST does; prints its .dsc, if any.
download_source() {
    local source=$1 request=$2
    (cd "$work" && apt-get source -qq --download-only "$request" \
        >>"$work/$source.fetch.log" 2>&1) || true
    ls "$work"/"${source}"_*.dsc 2>/dev/null | head -n 1 || true
}

# Fetches a source package's .dsc and upstream tarball, checks the tarball against the .dsc's
# SHA-256 and unpacks it into $work/<source>; prints the version. The Debian part is not needed:
# it holds only Debian's packaging, and a mirror may lack it, so apt-get's failure on it is left
# to the checks below.
fetch_source() {
    local source=$1 binary=$2 request dsc tarball sum other
    request=$(source_request "$source" "$binary")
    dsc=$(download_source "$source" "$request")
    if [ -z "$dsc" ] && [ "$request" != "$source" ]; then
        for other in $(same_upstream_versions "$source" "${request#*=}"); do
            dsc=$(download_source "$source" "$source=$other")
            [ -z "$dsc" ] || break
        done
    fi
    if [ -z "$dsc" ]; then
        cat "$work/$source.fetch.log" >&2
        echo "error: no Debian source package $source; is there a deb-src list?" \
             "(scripts/install-dependencies.sh adds it)" >&2
        exit 1
    fi
    tarball=$(sed -n 's/^ [0-9a-f]\{64\} [0-9]* \(.*\.orig\.tar\..*\)$/\1/p' "$dsc" | head -n 1)
    sum=$(sed -n "s/^ \([0-9a-f]\{64\}\) [0-9]* ${tarball//./\\.}\$/\1/p" "$dsc" | head -n 1)
    if [ ! -f "$work/$tarball" ] || ! echo "$sum  $work/$tarball" | sha256sum -c --quiet -; then
        cat "$work/$source.fetch.log" >&2
        echo "error: $tarball is missing or does not match $(basename "$dsc")" >&2
        exit 1
    fi
    mkdir -p "$work/$source"
    tar -xf "$work/$tarball" -C "$work/$source" --strip-components=1
    printf '%s\t%s\t%s\t%s\n' "$source" "$(dsc_field "$dsc" Version)" "$tarball" "$sum" \
        >>"$work/fetched"
}
