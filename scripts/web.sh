#!/usr/bin/env bash
# Builds the game for the browser (WebAssembly, WebGL 2) from Debian's packages alone, into
# build/web: index.html, pitchburst.js, pitchburst.wasm and pitchburst.data (the assets), plus
# pitchburst-sim built for node in build/web-node.
#   web.sh                  set up and build
#   web.sh --serve [PORT]   set up, build and serve build/web on http://127.0.0.1:PORT (8080)
#   web.sh --test           set up, build and run the browser test and the node runner's hashes
#   web.sh --setup          only the packages, the library sources and their prefix
# SDL2, Bullet and SQLite have no Debian package for emscripten: their Debian source packages are
# built once per version (and per emcc version) into
#   ${XDG_CACHE_HOME:-~/.cache}/pitchburst-web/emcc-VERSION/NAME-VERSION/
# so a later run, in any clone, builds only the game. PB_JOBS sets the parallel jobs (default: every core).
# Installing packages and adding the deb-src entry needs root: anyone else is shown what to run.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=build port=8080
case "${1:-}" in
    --serve) mode=serve; port=${2:-8080} ;;
    --test) mode=test ;;
    --setup) mode=setup ;;
    "") ;;
    *) echo "usage: $0 [--serve [PORT] | --test | --setup]" >&2; exit 2 ;;
esac
case "$port" in *[!0-9]*|"") echo "web: the port must be a number, not '$port'" >&2; exit 2 ;; esac
jobs=${PB_JOBS:-$(nproc 2>/dev/null || echo 2)}

say() { echo "web: $*"; }
as_root() {
    if [ "$(id -u)" -ne 0 ]; then
        echo "web: this needs root; run as root, then run this script again:" >&2
        echo "  $*" >&2
        exit 1
    fi
    "$@"
}

# --- Debian packages ---------------------------------------------------------------------------
# emscripten brings clang, lld, binaryen and its prebuilt libc; dpkg-dev unpacks source packages;
# the header-only libraries and the font come from the same packages the desktop build uses;
# chromium and node run the browser test.
packages=(emscripten dpkg-dev xz-utils cmake ninja-build python3 nlohmann-json3-dev libcli11-dev libstb-dev
          fonts-dejavu-core fonts-bebas-neue chromium)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    say "installing ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        as_root sh -c "apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
    fi
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# --- deb-src entries ---------------------------------------------------------------------------
# `apt-get source` needs a deb-src twin of the Debian entries already there: same URIs, suites,
# components and key.
srcs_file=/etc/apt/sources.list.d/pitchburst-deb-src.sources
# The source package's version that apt-get source would fetch, from its .dsc name.
source_version() {
    apt-get source --print-uris -qq "$1" 2>/dev/null | awk -v p="$1" '{
        f = $2; gsub(/\047/, "", f)
        if (f ~ "^" p "_.*\\.dsc$") { sub("^" p "_", "", f); sub(/\.dsc$/, "", f); print f; exit } }'
}

deb_src_twins() {
    # deb822 stanzas whose types include deb and whose URIs are Debian's
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && [ "$f" != "$srcs_file" ] || continue
        awk 'BEGIN { RS = ""; ORS = "\n\n" }
             /(^|\n)Types:[^\n]*deb([ \n]|$)/ && /(^|\n)URIs:[^\n]*debian/ {
                 n = split($0, lines, "\n"); out = ""
                 for (i = 1; i <= n; i++) {
                     if (lines[i] ~ /^#/) continue
                     if (lines[i] ~ /^Types:/) lines[i] = "Types: deb-src"
                     out = out lines[i] "\n"
                 }
                 printf "%s\n", out
             }' "$f"
    done
    # one-line entries
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk '$1 == "deb" && /debian/ {
                 sub(/^deb/, "deb-src")
                 split($0, w, " "); opts = ""; i = 2
                 if (w[2] ~ /^\[/) { while (w[i] !~ /\]$/) { opts = opts " " w[i]; i++ } opts = opts " " w[i]; i++ }
                 uri = w[i]; suite = w[i + 1]; comps = ""
                 for (j = i + 2; j <= length(w); j++) comps = comps " " w[j]
                 printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:%s\n", uri, suite, comps
                 if (match(opts, /signed-by=[^] ]+/)) printf "Signed-By: %s\n", substr(opts, RSTART + 10, RLENGTH - 10)
                 printf "\n"
             }' "$f"
    done
}
if [ -z "$(source_version libsdl2)" ] && [ ! -f "$srcs_file" ]; then
    twins=$(deb_src_twins)
    if [ -z "$twins" ]; then
        echo "web: no Debian entry in /etc/apt/sources.list* to make a deb-src entry from" >&2
        exit 1
    fi
    say "adding $srcs_file (deb-src twins of the Debian entries)"
    if [ "$(id -u)" -ne 0 ]; then
        echo "web: adding a deb-src entry needs root; as root, write this to $srcs_file and run apt-get update:" >&2
        printf '%s\n' "$twins" >&2
        exit 1
    fi
    printf '%s\n' "$twins" > "$srcs_file"
    apt-get update -qq
fi

# --- the libraries, from their Debian sources, into the cache ----------------------------------
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}   # emcc's own node modules live there
emcc_version=$(emcc -dumpversion)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/pitchburst-web/emcc-$emcc_version
mkdir -p "$cache"
# One build at a time per cache, whichever clone starts it.
exec 9>"$cache/.lock"
if ! flock -n 9; then
    say "waiting for another build of the libraries in $cache"
    flock 9
fi

# Unpacks a source package into $2 (a fresh folder) and prints the source tree's path.
fetch_source() {
    local name=$1 dir=$2
    (cd "$dir" && apt-get source -qq "$name" >/dev/null 2>"$dir/apt-source.log") || {
        cat "$dir/apt-source.log" >&2
        echo "web: apt-get source $name failed" >&2
        exit 1
    }
    find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}

build_sdl2() {  # $1 source tree, $2 prefix
    local work=$1/web-build
    emcmake cmake -S "$1" -B "$work" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$2" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF \
        -DSDL_RPATH=OFF -DSDL_STATIC_PIC=OFF >"$1/configure.log" 2>&1 || { tail -n 30 "$1/configure.log" >&2; return 1; }
    cmake --build "$work" -j "$jobs" >"$1/build.log" 2>&1 || { tail -n 30 "$1/build.log" >&2; return 1; }
    cmake --install "$work" >/dev/null
}

build_bullet() {
    # The three all-in-one sources are the whole of what the game links; single precision, as
    # Debian's desktop package is.
    local src=$1/src out=$2
    mkdir -p "$out/lib" "$out/include/bullet"
    local lib unit
    for lib in LinearMath BulletCollision BulletDynamics; do
        case $lib in
            LinearMath) unit=btLinearMathAll.cpp ;;
            BulletCollision) unit=btBulletCollisionAll.cpp ;;
            BulletDynamics) unit=btBulletDynamicsAll.cpp ;;
        esac
        # Its calls of sinf and kin stay calls, to reach the game's steady forms (src/engine/steady_libm.cpp).
        em++ -O2 -ffp-contract=off -fno-builtin-sinf -fno-builtin-cosf -fno-builtin-sincosf \
            -fno-builtin-atan2f -fno-builtin-asinf -fno-builtin-acosf -fno-builtin-powf \
            -I"$src" -c "$src/$unit" -o "$1/$lib.o"
        emar rcs "$out/lib/lib$lib.a" "$1/$lib.o"
    done
    (cd "$src" && find . -name '*.h' -exec install -D -m 0644 {} "$out/include/bullet/{}" \;)
}

build_sqlite3() {
    # The amalgamation, built with the options the game relies on (WAL needs no shared memory
    # across processes here: one tab, one connection).
    (cd "$1" && ./configure >"$1/configure.log" 2>&1 && make sqlite3.c >"$1/make.log" 2>&1) ||
        { tail -n 30 "$1/configure.log" "$1/make.log" >&2; return 1; }
    mkdir -p "$2/lib" "$2/include"
    emcc -O2 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_MEMSTATUS=0 \
        -DSQLITE_OMIT_DEPRECATED -DSQLITE_DQS=0 -c "$1/sqlite3.c" -o "$1/sqlite3.o"
    emar rcs "$2/lib/libsqlite3.a" "$1/sqlite3.o"
    install -m 0644 "$1/sqlite3.h" "$1/sqlite3ext.h" "$2/include/"
}

# Builds source package $1 with function $2 unless its prefix is there for this version and recipe.
prefixes=()
dependency() {
    local name=$1 recipe=$2 version
    version=$(source_version "$name")
    if [ -z "$version" ]; then
        echo "web: apt-get source knows no package $name (is the deb-src entry there? run apt-get update)" >&2
        exit 1
    fi
    local prefix="$cache/$name-$version" stamp
    stamp=$(declare -f "$recipe" | sha256sum | cut -c1-16)
    if [ "$(cat "$prefix/.recipe" 2>/dev/null)" != "$stamp" ]; then
        say "building $name $version for the browser into $prefix (once per version)"
        local t0=$SECONDS work
        work=$(mktemp -d "$cache/.work-$name.XXXXXX")
        local tree
        tree=$(fetch_source "$name" "$work")
        rm -rf "$prefix.new"
        "$recipe" "$tree" "$prefix.new"
        echo "$stamp" > "$prefix.new/.recipe"
        rm -rf "$prefix"
        mv "$prefix.new" "$prefix"
        rm -rf "$work"
        say "built $name in $((SECONDS - t0)) s"
    fi
    prefixes+=("$prefix")
}
dependency libsdl2 build_sdl2
dependency bullet build_bullet
dependency sqlite3 build_sqlite3
flock -u 9

# The browser test's driver, with no browser download (the test uses Debian's chromium).
lock_sum=$(sha256sum tests/web/package-lock.json | cut -c1-16)
if [ "$(cat tests/web/node_modules/.pitchburst-lock 2>/dev/null)" != "$lock_sum" ]; then
    say "installing puppeteer-core for the browser test (no browser download)"
    (cd tests/web && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
    echo "$lock_sum" > tests/web/node_modules/.pitchburst-lock
fi
[ "$mode" = setup ] && exit 0

# --- the game ----------------------------------------------------------------------------------
deps=$(IFS=';'; echo "${prefixes[*]}")
mkdir -p build
cmake --preset web -DPB_WEB_DEPS="$deps" >build/web-configure.log 2>&1 || {
    cat build/web-configure.log >&2
    exit 1
}
t0=$SECONDS
cmake --build --preset web -j "$jobs"
size() { stat -c %s "$1"; }
gz() { gzip -9c "$1" | wc -c; }
total=0 total_gz=0
for f in build/web/index.html build/web/pitchburst.js build/web/pitchburst.wasm build/web/pitchburst.data; do
    total=$((total + $(size "$f")))
    total_gz=$((total_gz + $(gz "$f")))
done
say "built build/web in $((SECONDS - t0)) s: $((total / 1024)) KiB to download, $((total_gz / 1024)) KiB gzipped" \
    "(wasm $(($(size build/web/pitchburst.wasm) / 1024)) KiB, data $(($(size build/web/pitchburst.data) / 1024)) KiB," \
    "js $(($(size build/web/pitchburst.js) / 1024)) KiB); the runner for node in build/web-node"

case $mode in
    serve)
        say "serving build/web on http://127.0.0.1:$port/ (Ctrl+C stops)"
        exec node web/serve.mjs build/web "$port"
        ;;
    test)
        # The page in Debian's headless Chromium, and the runner for node against the shipped hashes.
        cd tests/web
        exec node --test
        ;;
esac
