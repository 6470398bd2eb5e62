# Cross-compiles for 32-bit Windows with Debian's mingw-w64 (posix threads)
# and runs what it builds (tests, try_run) under Wine.
#
#   prefix=$(bash scripts/build-windows-libs.sh | tail -n 1)
#   cmake -S . -B build-win -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DKESTROVA_WINDOWS_PREFIX="$prefix"
#
# KESTROVA_WINDOWS_PREFIX (a cache variable, or the environment variable of
# the same name) is the folder the libraries script installed into: the
# only place, besides the compiler's own mingw-w64 tree, where libraries,
# headers, CMake packages and pkg-config files are looked for.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(KESTROVA_WINDOWS_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${KESTROVA_WINDOWS_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KESTROVA_WINDOWS_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KESTROVA_WINDOWS_TRIPLET}-windres)
set(CMAKE_AR ${KESTROVA_WINDOWS_TRIPLET}-ar CACHE FILEPATH "Archiver")
set(CMAKE_RANLIB ${KESTROVA_WINDOWS_TRIPLET}-ranlib CACHE FILEPATH "Ranlib")

if(NOT KESTROVA_WINDOWS_PREFIX AND DEFINED ENV{KESTROVA_WINDOWS_PREFIX})
  set(KESTROVA_WINDOWS_PREFIX "$ENV{KESTROVA_WINDOWS_PREFIX}")
endif()
if(NOT KESTROVA_WINDOWS_PREFIX)
  message(FATAL_ERROR
          "KESTROVA_WINDOWS_PREFIX is not set: give the folder that "
          "scripts/build-windows-libs.sh printed on its last line "
          "(-DKESTROVA_WINDOWS_PREFIX=... or the environment variable)")
endif()
# The libraries script itself builds with this file while the prefix fills.
if(NOT EXISTS "${KESTROVA_WINDOWS_PREFIX}/.complete" AND NOT DEFINED ENV{KESTROVA_WINDOWS_LIBS_BUILDING})
  message(FATAL_ERROR
          "${KESTROVA_WINDOWS_PREFIX} holds no complete build of the Windows "
          "libraries: run scripts/build-windows-libs.sh")
endif()
set(KESTROVA_WINDOWS_PREFIX "${KESTROVA_WINDOWS_PREFIX}" CACHE PATH
    "Folder of the cross-built Windows libraries")
# try_compile projects configure with this file again: hand them the prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KESTROVA_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH "${KESTROVA_WINDOWS_PREFIX}" /usr/${KESTROVA_WINDOWS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config sees the prefix's .pc files only, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${KESTROVA_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# Every library in the prefix is static; the programs carry the compiler's
# runtime too, so they run with no mingw DLL beside them.
set(OPENSSL_USE_STATIC_LIBS TRUE)
# mingw-w64's zlib comes as a DLL import library and a static one; CMake
# prefers the import library, so name the static one.
set(ZLIB_INCLUDE_DIR /usr/${KESTROVA_WINDOWS_TRIPLET}/include CACHE PATH "zlib headers")
set(ZLIB_LIBRARY /usr/${KESTROVA_WINDOWS_TRIPLET}/lib/libz.a CACHE FILEPATH "Static zlib")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

find_program(KESTROVA_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KESTROVA_WINE})
