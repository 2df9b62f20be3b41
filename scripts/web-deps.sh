#!/usr/bin/env bash
# Builds the C/C++ libraries of the web build with Emscripten from Debian source packages:
# SDL2, Bullet, SQLite, libpng, zlib, Dear ImGui and GoogleTest, into a prefix the `web` preset
# points at (build/web-deps/prefix). nlohmann-json, GLM and tinygltf are header-only and come
# from the installed -dev packages. Sources come from the Debian archive the machine already uses
# (a deb-src entry is added for it when missing); nothing else is downloaded.
#
# The prefix is cached: a second run with the same script and package versions does nothing.
# JB_WEB_CACHE=DIR keeps sources and prefix in DIR instead (e.g. ~/.cache/jawbreak-web, so a
# fresh clone on the same machine reuses them); build/web-deps then links to it.
# JB_JOBS caps build jobs (default 3).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${JB_JOBS:-3}"
link="$root/build/web-deps"
store="${JB_WEB_CACHE:-$link}"
if [ "$store" != "$link" ] && [ -d "$link" ] && [ ! -L "$link" ]; then
  echo "web-deps: build/web-deps already holds a build; JB_WEB_CACHE is not used for this tree"
  store="$link"
fi
prefix="$store/prefix"
src="$store/src"
work="$store/work"

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then
    sudo_cmd=(sudo)
  else
    echo "web-deps: need root or sudo to install packages" >&2
    exit 1
  fi
fi

# Tools: the Emscripten toolchain, dpkg-source (apt-get source) and tclsh (SQLite's
# amalgamation). Chromium is for the browser test (scripts/web.sh test).
need=()
for pkg in emscripten dpkg-dev tcl chromium nlohmann-json3-dev libglm-dev libtinygltf-dev \
  fonttools fonts-dejavu-core fonts-wqy-microhei; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "web-deps: installing ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

# The exact source versions: those of the binary packages apt would install here.
srcpkgs=(libsdl2 bullet sqlite3 libpng1.6 zlib imgui googletest)
# emcc's version is read whole: a pipe into head can close before emcc has written everything,
# and emcc then fails on the broken pipe.
emcc_version="$(emcc --version)"
stamp_text="$(sha256sum "${BASH_SOURCE[0]}" | cut -d' ' -f1) ${emcc_version%%$'\n'*}"
if [ -f "$prefix/.stamp" ] && [ "$(cat "$prefix/.stamp")" = "$stamp_text" ]; then
  [ "$store" = "$link" ] || { mkdir -p "$root/build"; ln -sfn "$store" "$link"; }
  echo "web-deps: cached in $prefix"
  exit 0
fi

# A deb-src entry for each Debian deb entry that has none (same archive, suites, components).
add_deb_src() {
  local lst=/etc/apt/sources.list.d/jawbreak-deb-src.sources
  if apt-get source --print-uris zlib >/dev/null 2>&1; then return; fi
  echo "web-deps: adding deb-src entries for the machine's Debian archive"
  local tmp
  tmp="$(mktemp)"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$lst" ] || continue
    grep -q 'deb-src' "$f" && continue
    # deb822 stanzas of type deb, retyped as deb-src.
    sed -n '/^Types:/!{p;d}; s/^Types: *deb$/Types: deb-src/p' "$f" >>"$tmp"
    echo >>"$tmp"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"${tmp}.list" || true
    [ -s "${tmp}.list" ] && "${sudo_cmd[@]}" install -m 644 "${tmp}.list" \
      /etc/apt/sources.list.d/jawbreak-deb-src.list
  fi
  [ -s "$tmp" ] && "${sudo_cmd[@]}" install -m 644 "$tmp" "$lst"
  rm -f "$tmp" "${tmp}.list"
  "${sudo_cmd[@]}" apt-get update -qq
}

mkdir -p "$src" "$work" "$prefix"
if [ "$store" != "$link" ]; then mkdir -p "$root/build"; ln -sfn "$store" "$link"; fi
# One unpacked source tree per package; dir_of finds it.
dir_of() { find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-*" | sort | tail -1; }
missing_src=()
for p in "${srcpkgs[@]}"; do [ -n "$(dir_of "$p")" ] || missing_src+=("$p"); done
if [ ${#missing_src[@]} -gt 0 ]; then
  add_deb_src
  for p in "${missing_src[@]}"; do
    echo "web-deps: apt-get source $p"
    # The newest version first; when a mirror lacks it (security updates are sometimes not
    # mirrored as sources), the release suite's version.
    (cd "$src" && { apt-get source -qq "$p" >/dev/null 2>"$work/apt-$p.log" ||
      apt-get source -qq "$p/$(. /etc/os-release && echo "$VERSION_CODENAME")" >/dev/null; })
    [ -n "$(dir_of "$p")" ] || { echo "web-deps: no source for $p" >&2; exit 1; }
  done
fi

export NODE_PATH=/usr/share/nodejs
quiet_emcmake() { emcmake "$@" 2> >(grep -v '^configure:' >&2); }
# emcmake echoes its command line on stderr; cmake's own errors still show.
cm=(quiet_emcmake cmake -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix"
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -Wno-dev)

echo "web-deps: zlib"
zs="$(dir_of zlib)"
rm -rf "$work/zlib" && mkdir -p "$work/zlib" "$prefix/include" "$prefix/lib"
# Compiled directly: zlib's CMake renames zconf.h inside the source tree. Z_HAVE_UNISTD_H:
# the gz* files call read/write/lseek, which this toolchain refuses undeclared.
zobjs=(adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate
  inftrees trees uncompr zutil)
for c in "${zobjs[@]}"; do
  emcc -O2 -DZ_HAVE_UNISTD_H -c "$zs/$c.c" -o "$work/zlib/$c.o" &
done
wait
for c in "${zobjs[@]}"; do
  [ -f "$work/zlib/$c.o" ] || { echo "web-deps: zlib: $c.c did not compile" >&2; exit 1; }
done
emar rcs "$prefix/lib/libz.a" "$work"/zlib/*.o
cp "$zs/zlib.h" "$zs/zconf.h" "$prefix/include/"

echo "web-deps: SQLite"
ss="$(dir_of sqlite3)"
rm -rf "$work/sqlite" && mkdir -p "$work/sqlite"
# Built for size: the page downloads and compiles every byte before its first frame. The game's
# store needs tables, upserts, transactions, WAL, quick_check and a few pragmas; the SQL features
# and APIs it never uses are left out. Options that change the grammar must reach the parser's
# generator as well, so the amalgamation is made with the same set (OPTS).
sqlite_opts=(-DSQLITE_THREADSAFE=0 -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_MAX_EXPR_DEPTH=0
  -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_DEPRECATED -DSQLITE_OMIT_SHARED_CACHE
  -DSQLITE_OMIT_PROGRESS_CALLBACK -DSQLITE_OMIT_AUTHORIZATION -DSQLITE_OMIT_DECLTYPE
  -DSQLITE_OMIT_TRACE -DSQLITE_OMIT_COMPLETE -DSQLITE_OMIT_GET_TABLE -DSQLITE_OMIT_UTF16
  -DSQLITE_OMIT_JSON -DSQLITE_OMIT_INCRBLOB -DSQLITE_OMIT_TCL_VARIABLE
  -DSQLITE_OMIT_INTROSPECTION_PRAGMAS -DSQLITE_OMIT_COMPILEOPTION_DIAGS
  -DSQLITE_OMIT_DATETIME_FUNCS -DSQLITE_OMIT_DESERIALIZE -DSQLITE_OMIT_AUTOMATIC_INDEX
  -DSQLITE_OMIT_ANALYZE -DSQLITE_OMIT_EXPLAIN -DSQLITE_OMIT_REINDEX -DSQLITE_OMIT_TRIGGER
  -DSQLITE_OMIT_VIEW -DSQLITE_OMIT_VIRTUALTABLE -DSQLITE_OMIT_WINDOWFUNC -DSQLITE_OMIT_CTE
  -DSQLITE_OMIT_FOREIGN_KEY -DSQLITE_UNTESTABLE)
(cd "$work/sqlite" && "$ss/configure" --disable-tcl --disable-math >/dev/null &&
  make -s sqlite3.c OPTS="${sqlite_opts[*]}" >/dev/null)
emcc -Oz "${sqlite_opts[@]}" -c "$work/sqlite/sqlite3.c" -o "$work/sqlite/sqlite3.o"
emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite/sqlite3.o"
cp "$work/sqlite/sqlite3.h" "$prefix/include/"
[ -f "$work/sqlite/sqlite3ext.h" ] && cp "$work/sqlite/sqlite3ext.h" "$prefix/include/"

echo "web-deps: libpng"
"${cm[@]}" -S "$(dir_of libpng1.6)" -B "$work/png" -DPNG_SHARED=OFF -DPNG_TESTS=OFF \
  -DPNG_EXECUTABLES=OFF -DZLIB_INCLUDE_DIR="$prefix/include" \
  -DZLIB_LIBRARY="$prefix/lib/libz.a" >/dev/null
cmake --build "$work/png" -j"$jobs" >/dev/null && cmake --install "$work/png" >/dev/null

echo "web-deps: SDL2"
"${cm[@]}" -S "$(dir_of libsdl2)" -B "$work/sdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
  -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
  -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_HIDAPI=OFF -DSDL_RENDER=OFF >/dev/null
cmake --build "$work/sdl2" -j"$jobs" >/dev/null && cmake --install "$work/sdl2" >/dev/null

echo "web-deps: Bullet (collision, dynamics and its math library: what the game links)"
bs="$(dir_of bullet)"
"${cm[@]}" -S "$bs" -B "$work/bullet" -DBUILD_SHARED_LIBS=OFF \
  -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
  -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF \
  -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON -DBUILD_BULLET3=OFF >/dev/null
bullet_libs=(LinearMath BulletCollision BulletDynamics)
cmake --build "$work/bullet" -j"$jobs" --target "${bullet_libs[@]}" >/dev/null
# Installed by hand: Bullet's install rule wants the soft-body and inverse-dynamics libraries
# too, which nothing here uses.
mkdir -p "$prefix/include/bullet" "$prefix/lib/pkgconfig"
for l in "${bullet_libs[@]}"; do
  find "$work/bullet/src/$l" -name "lib$l.a" -exec cp {} "$prefix/lib/" \;
  [ -f "$prefix/lib/lib$l.a" ] || { echo "web-deps: Bullet: lib$l.a was not built" >&2; exit 1; }
  (cd "$bs/src" && find "$l" -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)
done
cp "$bs"/src/btBulletCollisionCommon.h "$bs"/src/btBulletDynamicsCommon.h "$prefix/include/bullet/"
cat >"$prefix/lib/pkgconfig/bullet.pc" <<EOF
prefix=$prefix
Name: bullet
Description: Bullet collision and rigid-body dynamics (static, for the web build)
Version: $(basename "$bs" | sed 's/^bullet-//')
Libs: -L\${prefix}/lib -lBulletDynamics -lBulletCollision -lLinearMath
Cflags: -I\${prefix}/include/bullet
EOF

echo "web-deps: GoogleTest"
"${cm[@]}" -S "$(dir_of googletest)" -B "$work/gtest" -Dgtest_disable_pthreads=ON >/dev/null
cmake --build "$work/gtest" -j"$jobs" >/dev/null && cmake --install "$work/gtest" >/dev/null

echo "web-deps: Dear ImGui (GL ES 3 renderer, SDL2 platform backend)"
is="$(dir_of imgui)"
rm -rf "$work/imgui" && mkdir -p "$work/imgui" "$prefix/include/imgui/backends"
for c in imgui imgui_draw imgui_tables imgui_widgets backends/imgui_impl_sdl \
  backends/imgui_impl_opengl3; do
  em++ -O2 -std=c++17 -DIMGUI_IMPL_OPENGL_ES3 -I"$is" -I"$prefix/include/SDL2" \
    -c "$is/$c.cpp" -o "$work/imgui/$(basename "$c").o" &
done
wait
emar rcs "$prefix/lib/libimgui.a" "$work"/imgui/*.o
cp "$is"/*.h "$prefix/include/imgui/"
cp "$is"/backends/imgui_impl_sdl.h "$is"/backends/imgui_impl_opengl3*.h \
  "$prefix/include/imgui/backends/"

echo "web-deps: nlohmann-json, GLM and tinygltf headers from the installed packages"
mkdir -p "$prefix/share/cmake"
cp -r /usr/include/nlohmann /usr/include/glm /usr/include/tiny_gltf.h "$prefix/include/"
cp -r /usr/share/cmake/nlohmann_json /usr/share/cmake/glm "$prefix/share/cmake/"

echo "$stamp_text" >"$prefix/.stamp"
echo "web-deps: done, prefix $prefix"
