#!/usr/bin/env bash
# Cross-builds the static libraries of the Windows programs (32-bit,
# i686-w64-mingw32, posix threads) from Debian's source packages: OpenSSL,
# SQLCipher (OpenSSL provider), libzip (against mingw-w64's zlib), libdeflate,
# libcurl (Schannel, HTTP only) and GoogleTest (from /usr/src/googletest).
#
#   bash scripts/build-windows-libs.sh [-jN] [--check]
#
# -jN runs N jobs at once (default: every processor).
#
# The sources come through a private apt configuration (its own sources list
# of deb-src entries copied from the system's, its own lists and cache), so
# nothing of the system's apt changes; apt checks them against Debian's signed
# release files. The versions are pinned here: a source of another version
# stops the build.
#
# The libraries are installed into a prefix outside the clone, by default
# ${XDG_CACHE_HOME:-$HOME/.cache}/kestrova-windows/<key>, where the key is a
# hash of this script (versions and flags), the smoke check's sources and the
# compilers' versions; KESTROVA_WINDOWS_PREFIX names another folder. A prefix
# is marked complete only once everything is built and the smoke check
# passed; an incomplete one is built again from nothing. Every library has a
# pkg-config file in <prefix>/lib/pkgconfig, CMake finds them through
# cmake/mingw-i686.cmake.
#
# At its end the script builds scripts/windows-libs-smoke with that toolchain
# file and runs it under Wine in a throwaway WINEPREFIX; --check runs it again
# on a complete prefix. The last line printed is the prefix.
#
# Needs (Debian): g++-mingw-w64-i686-posix mingw-w64-tools libz-mingw-w64-dev
# wine wine32 googletest dpkg-dev tcl cmake ninja-build pkg-config; sqlcipher
# for the check that keyed databases move between Linux and Windows, python3
# and openssl for the smoke check's transfers over loopback.
set -euo pipefail

# ---- pinned versions (Debian 12 source packages) and flags ----------------
OPENSSL_VERSION=3.0.22-1~deb12u2
SQLCIPHER_VERSION=3.4.1-2
LIBZIP_VERSION=1.7.3-1
LIBDEFLATE_VERSION=1.14-1
CURL_VERSION=7.88.1-10+deb12u15
GOOGLETEST_VERSION=1.12.1-0.2 # the installed googletest package, /usr/src/googletest

HOST=i686-w64-mingw32
CC="$HOST-gcc-posix"
CXX="$HOST-g++-posix"
OPT_CFLAGS="-O2"
MINGW_ROOT=/usr/$HOST

OPENSSL_CONFIGURE=(mingw no-asm no-shared no-module no-tests)
# Debian's flags of its own SQLCipher build (debian/rules), so both builds
# have the same features; SQLITE_HAS_CODEC turns the encryption on.
SQLCIPHER_CFLAGS="-fno-strict-aliasing -DSQLITE_SECURE_DELETE -DSQLITE_ENABLE_COLUMN_METADATA \
-DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_RTREE=1 -DSQLITE_SOUNDEX=1 -DSQLITE_ENABLE_UNLOCK_NOTIFY \
-DSQLITE_OMIT_LOOKASIDE=1 -DSQLITE_ENABLE_UPDATE_DELETE_LIMIT=1 -DSQLITE_MAX_SCHEMA_RETRY=25 \
-DSQLITE_HAS_CODEC"
SQLCIPHER_CONFIGURE=(--enable-threadsafe --enable-load-extension --enable-tempstore
  --disable-tcl --disable-shared --enable-static --with-crypto-lib=openssl)
LIBZIP_CMAKE=(-DBUILD_SHARED_LIBS=OFF -DENABLE_WINDOWS_CRYPTO=ON -DENABLE_OPENSSL=OFF
  -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_BZIP2=OFF
  -DENABLE_LZMA=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF)
CURL_CMAKE=(-DBUILD_SHARED_LIBS=OFF -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF
  -DHTTP_ONLY=ON -DCURL_ZLIB=ON -DCURL_USE_LIBSSH2=OFF -DUSE_LIBIDN2=OFF -DCURL_BROTLI=OFF
  -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DENABLE_MANUAL=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF
  -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none)
GOOGLETEST_CMAKE=(-DBUILD_GMOCK=ON -DINSTALL_GTEST=ON)
# ---------------------------------------------------------------------------

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
toolchain="$root/cmake/mingw-i686.cmake"
smoke_src="$here/windows-libs-smoke"

jobs="$(nproc)"
check_only=0
for arg in "$@"; do
  case "$arg" in
    -j[0-9]*) jobs="${arg#-j}" ;;
    --check) check_only=1 ;;
    -h | --help)
      sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
      exit 0
      ;;
    *)
      echo "build-windows-libs: unknown argument $arg (see --help)" >&2
      exit 2
      ;;
  esac
done

say() { echo "build-windows-libs: $*" >&2; }
die() {
  say "$*"
  exit 1
}

for tool in "$CC" "$CXX" "$HOST-windres" "$HOST-ar" "$HOST-ranlib" wine wineserver \
  apt-get dpkg-source gcc tclsh cmake ninja pkg-config make sha256sum flock; do
  command -v "$tool" >/dev/null || die "$tool is missing: install the Windows toolchain packages (see the head of this script)"
done
[ -f "$MINGW_ROOT/lib/libz.a" ] || die "$MINGW_ROOT/lib/libz.a is missing: install libz-mingw-w64-dev"
[ -f /usr/src/googletest/CMakeLists.txt ] || die "/usr/src/googletest is missing: install googletest"
installed_gtest="$(dpkg-query -W -f='${Version}' googletest 2>/dev/null || true)"
[ "$installed_gtest" = "$GOOGLETEST_VERSION" ] ||
  die "googletest $GOOGLETEST_VERSION is pinned, the installed package is ${installed_gtest:-none}"

key="$({
  cat "$0"
  find "$smoke_src" "$toolchain" -type f | LC_ALL=C sort | xargs cat
  "$CC" --version | head -n 1
  "$CXX" --version | head -n 1
  dpkg-query -W -f='${Version}\n' libz-mingw-w64-dev mingw-w64-i686-dev 2>/dev/null || true
} | sha256sum | cut -c1-16)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/kestrova-windows"
prefix="${KESTROVA_WINDOWS_PREFIX:-$cache/$key}"
mkdir -p "$(dirname "$prefix")"
prefix="$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")"

# One build of a prefix at a time; a second caller waits and then finds it done.
exec 9>"$prefix.lock"
flock 9

work=""
wine_prefix=""
server_pid=""
cleanup() {
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
  if [ -n "$wine_prefix" ]; then
    WINEPREFIX="$wine_prefix" wineserver -k >/dev/null 2>&1 || true
    rm -rf "$wine_prefix"
  fi
  [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT

# Serves a small file over HTTP and HTTPS on loopback for the smoke check,
# with a certificate for "localhost" and a second, unrelated one whose
# refusal shows that curl checks the CA file it is given.
start_loopback_server() {
  local dir="$1"
  mkdir -p "$dir/www"
  printf 'kestrova-smoke\n' >"$dir/www/probe.txt"
  local name
  for name in server other; do
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost \
      -addext subjectAltName=DNS:localhost -keyout "$dir/$name.key" -out "$dir/$name.pem" >/dev/null 2>&1 ||
      die "smoke check: openssl could not make a test certificate"
  done
  python3 -u - "$dir" >"$dir/ports" 2>"$dir/server.log" <<'PY' &
import http.server, os, ssl, sys, threading
base = sys.argv[1]
handler = lambda *a, **k: http.server.SimpleHTTPRequestHandler(*a, directory=base + "/www", **k)
plain = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
secure = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(base + "/server.pem", base + "/server.key")
secure.socket = context.wrap_socket(secure.socket, server_side=True)
secure.timeout = 20
print(plain.server_address[1], secure.server_address[1])
threading.Thread(target=plain.serve_forever, daemon=True).start()
secure.serve_forever()
PY
  server_pid=$!
  local i
  for i in $(seq 100); do
    [ -s "$dir/ports" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$dir/ports" ] || {
    cat "$dir/server.log" >&2
    die "smoke check: the loopback server did not start"
  }
  local http_port https_port
  read -r http_port https_port <"$dir/ports"
  export KESTROVA_SMOKE_HTTP="http://127.0.0.1:$http_port/probe.txt"
  export KESTROVA_SMOKE_HTTPS="https://localhost:$https_port/probe.txt"
  KESTROVA_SMOKE_CA="$(winepath -w "$dir/server.pem" 2>/dev/null)"
  KESTROVA_SMOKE_OTHER_CA="$(winepath -w "$dir/other.pem" 2>/dev/null)"
  export KESTROVA_SMOKE_CA KESTROVA_SMOKE_OTHER_CA
}

# Builds scripts/windows-libs-smoke with the toolchain file and runs it under
# Wine, then moves a keyed database each way between it and Linux sqlcipher.
smoke_check() {
  local dir="$1" t0=$SECONDS
  say "smoke check: build"
  cmake -S "$smoke_src" -B "$dir/smoke" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKESTROVA_WINDOWS_PREFIX="$prefix" >"$dir/smoke.log" 2>&1 ||
    {
      cat "$dir/smoke.log" >&2
      die "smoke check: configure failed"
    }
  cmake --build "$dir/smoke" -j "$jobs" >>"$dir/smoke.log" 2>&1 ||
    {
      cat "$dir/smoke.log" >&2
      die "smoke check: build failed"
    }
  local exe="$dir/smoke/windows-libs-smoke.exe"
  local imports
  imports="$("$HOST-objdump" -p "$exe" | sed -n 's/^\tDLL Name: //p' | tr '\n' ' ')"
  say "smoke check: $exe imports $imports"
  if echo "$imports" | grep -qiE 'libgcc|libstdc|libwinpthread|zlib1|libcrypto|libcurl|libzip|sqlcipher'; then
    die "smoke check: the program needs a DLL that should be linked in statically"
  fi

  say "smoke check: run under Wine"
  wine_prefix="$(mktemp -d "${TMPDIR:-/tmp}/kestrova-wine.XXXXXX")"
  export WINEPREFIX="$wine_prefix" WINEDEBUG=-all WINEDLLOVERRIDES=winemenubuilder.exe=d
  # The server and Wine's own services start once, away from our pipes.
  wineserver -p </dev/null >/dev/null 2>&1
  wine wineboot -i </dev/null >/dev/null 2>&1 || die "smoke check: wineboot failed"
  if command -v python3 >/dev/null && command -v openssl >/dev/null; then
    start_loopback_server "$dir/loopback"
  else
    say "smoke check: no python3 or openssl: the transfers over loopback are skipped"
  fi
  (cd "$dir/smoke" && ctest -V) >&2 || die "smoke check: the Windows program failed under Wine"

  if command -v sqlcipher >/dev/null; then
    local secret="klucz 'probny' 1"
    local quoted="${secret//\'/\'\'}"
    say "smoke check: a keyed database from Windows opens in Linux sqlcipher"
    wine "$exe" --write-db "$(winepath -w "$dir/from-windows.db")" "$secret" "zapisane pod Windows" </dev/null >&2
    local got
    got="$(printf "PRAGMA key = '%s';\nSELECT value FROM settings WHERE name = 'check';\n" "$quoted" |
      sqlcipher "$dir/from-windows.db" | tail -n 1)"
    [ "$got" = "zapisane pod Windows" ] || die "smoke check: Linux sqlcipher read '$got' from the Windows database"
    printf "PRAGMA key = 'wrong';\nSELECT count(*) FROM sqlite_master;\n" |
      sqlcipher "$dir/from-windows.db" >/dev/null 2>&1 &&
      die "smoke check: Linux sqlcipher opened the Windows database with a wrong key"
    say "smoke check: a keyed database from Linux sqlcipher opens under Windows"
    printf "PRAGMA key = '%s';\nCREATE TABLE settings(name TEXT PRIMARY KEY, value TEXT);\nINSERT INTO settings VALUES('check', 'zapisane pod Linuksem');\n" \
      "$quoted" | sqlcipher "$dir/from-linux.db"
    local from_linux
    from_linux="$(winepath -w "$dir/from-linux.db")"
    got="$(wine "$exe" --read-db "$from_linux" "$secret" </dev/null | tr -d '\r')"
    [ "$got" = "zapisane pod Linuksem" ] || die "smoke check: the Windows program read '$got' from the Linux database"
    wine "$exe" --read-db "$from_linux" wrong </dev/null >/dev/null 2>&1 &&
      die "smoke check: the Windows program opened the Linux database with a wrong key"
  else
    say "smoke check: no sqlcipher on this machine: the database exchange with Linux is not checked"
  fi
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
  server_pid=""
  WINEPREFIX="$wine_prefix" wineserver -k >/dev/null 2>&1 || true
  unset WINEPREFIX
  rm -rf "$wine_prefix"
  wine_prefix=""
  say "smoke check: passed in $((SECONDS - t0)) s"
}

if [ -f "$prefix/.complete" ]; then
  if [ "$check_only" = 1 ]; then
    work="$(mktemp -d "${TMPDIR:-/tmp}/kestrova-winlibs.XXXXXX")"
    smoke_check "$work"
  else
    say "already built"
  fi
  echo "$prefix"
  exit 0
fi
[ "$check_only" = 0 ] || die "$prefix is not a complete build: run without --check first"

start=$SECONDS
rm -rf "$prefix"
mkdir -p "$prefix/lib/pkgconfig" "$prefix/include"
work="$(mktemp -d "$cache/build.XXXXXX")"
src="$work/src"
mkdir -p "$src"
export KESTROVA_WINDOWS_LIBS_BUILDING=1

# ---- sources -----------------------------------------------------------------
say "fetching sources through a private apt configuration"
apt_dir="$work/apt"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/preferences.d" "$apt_dir/apt.conf.d" \
  "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
[ -f /etc/apt/sources.list.d/debian.sources ] || die "/etc/apt/sources.list.d/debian.sources is missing"
sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt_dir/sources.list.d/debian-src.sources"
cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc "$apt_dir";
Dir::Etc::sourcelist "/dev/null";
Dir::Etc::sourceparts "$apt_dir/sources.list.d";
Dir::Etc::preferencesparts "$apt_dir/preferences.d";
Dir::Etc::parts "$apt_dir/apt.conf.d";
Dir::State "$apt_dir";
Dir::State::lists "$apt_dir/lists";
Dir::State::status "/var/lib/dpkg/status";
Dir::Cache "$apt_dir/cache";
APT::Sandbox::User "$(id -un)";
EOF
export APT_CONFIG="$apt_dir/apt.conf"
apt-get -q update >"$work/apt-update.log" 2>&1 || {
  cat "$work/apt-update.log" >&2
  die "apt-get update of the source lists failed"
}

fetch() { # NAME VERSION -> extracts into $src/NAME
  local name="$1" version="$2"
  (cd "$src" && apt-get -q source --download-only "$name=$version") >"$work/fetch-$name.log" 2>&1 || {
    cat "$work/fetch-$name.log" >&2
    say "available versions of $name:"
    apt-cache showsrc "$name" 2>/dev/null | sed -n 's/^Version: /  /p' >&2
    die "$name $version (pinned) cannot be fetched: update the pin in $0"
  }
  local dsc="$src/${name}_${version#*:}.dsc"
  [ -f "$dsc" ] || die "$name: no $dsc after the download"
  local got
  got="$(sed -n 's/^Version: //p' "$dsc")"
  [ "$got" = "$version" ] || die "$name: fetched version $got, pinned $version"
  # dpkg-source checks the tarballs against the .dsc, and applies Debian's patches.
  dpkg-source -x "$dsc" "$src/$name" >"$work/extract-$name.log" 2>&1 || {
    cat "$work/extract-$name.log" >&2
    die "$name: dpkg-source -x failed"
  }
  say "$name $version"
}
fetch openssl "$OPENSSL_VERSION"
fetch sqlcipher "$SQLCIPHER_VERSION"
fetch libzip "$LIBZIP_VERSION"
fetch libdeflate "$LIBDEFLATE_VERSION"
fetch curl "$CURL_VERSION"
say "sources: $((SECONDS - start)) s"

step() { # NAME LOG COMMAND... : runs a build step, its output in a log shown on failure
  local name="$1" log="$work/$2.log"
  shift 2
  local t0=$SECONDS rc
  # A subshell of its own, outside any condition, so that set -e holds in it.
  set +e
  (
    set -e
    "$@"
  ) >>"$log" 2>&1
  rc=$?
  set -e
  if [ "$rc" != 0 ]; then
    tail -n 60 "$log" >&2
    work="" # keep the logs
    die "$name failed (whole log: $log)"
  fi
  say "$name: $((SECONDS - t0)) s"
}
cmake_lib() { # NAME SOURCE EXTRA-ARGS...
  local name="$1" source="$2"
  shift 2
  step "$name configure" "$name" cmake -S "$source" -B "$work/build-$name" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$OPT_CFLAGS" -DCMAKE_CXX_FLAGS="$OPT_CFLAGS" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKESTROVA_WINDOWS_PREFIX="$prefix" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib "$@"
  step "$name build" "$name" cmake --build "$work/build-$name" -j "$jobs"
  step "$name install" "$name" cmake --install "$work/build-$name"
}

# ---- OpenSSL -------------------------------------------------------------------
build_openssl() {
  cd "$src/openssl"
  CC="$CC" AR="$HOST-ar" RANLIB="$HOST-ranlib" RC="$HOST-windres" \
    ./Configure "${OPENSSL_CONFIGURE[@]}" --prefix="$prefix" --libdir=lib "$OPT_CFLAGS"
  make -j "$jobs" build_libs
  make install_dev
}
step "OpenSSL" openssl build_openssl

# ---- SQLCipher ---------------------------------------------------------------------
build_sqlcipher() {
  cd "$src/sqlcipher"
  # config_TARGET_EXEEXT makes configure pick the Windows OS layer; BEXE=
  # keeps the build-machine helper programs' names as make expects them.
  config_TARGET_EXEEXT=.exe ./configure --host="$HOST" --build="$(gcc -dumpmachine)" \
    --prefix="$prefix" "${SQLCIPHER_CONFIGURE[@]}" CC="$CC" AR="$HOST-ar" RANLIB="$HOST-ranlib" \
    CFLAGS="$OPT_CFLAGS $SQLCIPHER_CFLAGS -I$prefix/include" LDFLAGS="-L$prefix/lib" \
    LIBS="-lcrypto -lws2_32 -lgdi32 -lcrypt32"
  make -j "$jobs" BEXE= libsqlcipher.la
  install -d "$prefix/include/sqlcipher"
  install -m 644 sqlite3.h "$src/sqlcipher/src/sqlite3ext.h" "$prefix/include/sqlcipher/"
  install -m 644 .libs/libsqlcipher.a "$prefix/lib/"
}
step "SQLCipher" sqlcipher build_sqlcipher

# ---- libzip, libdeflate, curl, GoogleTest -----------------------------------------
cmake_lib libzip "$src/libzip" "${LIBZIP_CMAKE[@]}"

build_libdeflate() {
  cd "$src/libdeflate"
  make -j "$jobs" CC="$CC" AR="$HOST-ar" CFLAGS="$OPT_CFLAGS" DISABLE_SHARED=1 libdeflatestatic.lib
  install -m 644 libdeflatestatic.lib "$prefix/lib/libdeflate.a"
  install -m 644 libdeflate.h "$prefix/include/"
}
step "libdeflate" libdeflate build_libdeflate

cmake_lib curl "$src/curl" "${CURL_CMAKE[@]}"
cmake_lib googletest /usr/src/googletest "${GOOGLETEST_CMAKE[@]}"

# ---- pkg-config files ----------------------------------------------------------------
# Every library here is static, so each file's Libs carries the whole link
# line (what a shared build keeps in Libs.private, and Requires.private in
# Requires); the prefix is found from the file's own place, so the folder can
# move.
flatten_pc() { # NAME [CFLAGS]: rewrites an installed $prefix/lib/pkgconfig/NAME.pc as above
  local file="$prefix/lib/pkgconfig/$1.pc" extra="${2:-}"
  [ -f "$file" ] || die "no $file was installed"
  awk -v p="$prefix" -v extra="$extra" '
    function rel(s,   i) {
      while ((i = index(s, p)) > 0) s = substr(s, 1, i - 1) "${prefix}" substr(s, i + length(p))
      return s
    }
    /^prefix=/ { next }
    /^Libs\.private:/ { libs = libs " " substr($0, 14); next }
    /^Requires\.private:/ { requires = requires " " substr($0, 18); next }
    { line[++n] = rel($0) }
    END {
      print "prefix=${pcfiledir}/../.."
      for (i = 1; i <= n; i++) {
        l = line[i]
        if (l ~ /^Libs:/) {
          # -lz would find the DLL import library: zlib.pc names the static one.
          count = split(l " " libs, word, /[ \t]+/)
          l = ""
          for (w = 1; w <= count; w++) {
            if (word[w] == "-lz") requires = requires " zlib"
            else if (word[w] != "") l = l (l == "" ? "" : " ") word[w]
          }
        }
        if (l ~ /^Requires:/) { l = l requires; requires = "" }
        if (l ~ /^Cflags:/ && extra != "") l = l " " extra
        print l
      }
      if (requires != "") print "Requires:" requires
    }' "$file" >"$file.new"
  mv "$file.new" "$file"
}
write_pc() { # NAME: writes $prefix/lib/pkgconfig/NAME.pc from standard input
  {
    echo 'prefix=${pcfiledir}/../..'
    echo 'libdir=${prefix}/lib'
    echo 'includedir=${prefix}/include'
    echo
    cat
  } >"$prefix/lib/pkgconfig/$1.pc"
}
# mingw-w64's zlib, static, for the libraries that need it (its own .pc
# lies outside the prefix and names the DLL's import library).
write_pc zlib <<EOF
Name: zlib
Description: zlib compression library (mingw-w64, static)
Version: $(dpkg-query -W -f='${Version}' libz-mingw-w64-dev | sed 's/[+-].*//')
Libs: $MINGW_ROOT/lib/libz.a
Cflags: -I$MINGW_ROOT/include
EOF
# libdeflate's Makefile installs no .pc file for Windows.
write_pc libdeflate <<EOF
Name: libdeflate
Description: Fast implementation of DEFLATE, zlib, and gzip
Version: ${LIBDEFLATE_VERSION%%-*}
Libs: -L\${libdir} -ldeflate
Cflags: -I\${includedir}
EOF
# SQLCipher's build leaves its .pc file half filled in; the same folder
# layout as Debian's Linux package.
write_pc sqlcipher <<EOF
Name: SQLCipher
Description: SQL database engine with encryption (OpenSSL)
Version: ${SQLCIPHER_VERSION%%-*}
Requires: libcrypto
Libs: -L\${libdir} -lsqlcipher
Cflags: -I\${includedir}/sqlcipher
EOF
# curl's CMake build repeats the compiler's own libraries (pthread among
# them, which would bring in its DLL) in its .pc file; these are the
# libraries of its exported CMake target. A static libcurl or libzip needs
# its consumers to say so, or their headers declare every function as
# imported from a DLL.
write_pc libcurl <<EOF
supported_protocols="HTTP HTTPS"
Name: libcurl
Description: Library to transfer files with HTTP and HTTPS (Schannel)
Version: ${CURL_VERSION%%-*}
Requires: zlib
Libs: -L\${libdir} -lcurl -lwinmm -lws2_32 -ladvapi32 -lcrypt32 -lbcrypt
Cflags: -I\${includedir} -DCURL_STATICLIB
EOF
for name in libcrypto libssl openssl gtest gtest_main gmock gmock_main; do
  flatten_pc "$name"
done
flatten_pc libzip -DZIP_STATIC
for pcname in zlib libcrypto libssl openssl sqlcipher libzip libdeflate libcurl gtest gtest_main gmock gmock_main; do
  PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH="" pkg-config --exists "$pcname" ||
    die "pkg-config does not find $pcname in $prefix/lib/pkgconfig"
done

smoke_check "$work"
echo "built by $0 in $((SECONDS - start)) s with -j$jobs on $(date -u +%FT%TZ)" >"$prefix/.complete"
say "done in $((SECONDS - start)) s"
echo "$prefix"
