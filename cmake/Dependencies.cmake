# The system libraries, as imported targets. Each subsystem links only what it uses.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(GIF REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(GTest REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(fmt REQUIRED)
find_package(benchmark QUIET)

pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
pkg_check_modules(PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(GLES1 REQUIRED IMPORTED_TARGET glesv1_cm)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
# The X server's test extension: the window tests click the game's window as a desktop's mouse does.
pkg_check_modules(XTEST REQUIRED IMPORTED_TARGET xtst x11)

# The web view's HTML engine. Debian's package has no CMake file for its shared library that names
# the headers, so it is found by hand.
find_path(LITEHTML_INCLUDE_DIR litehtml/litehtml.h REQUIRED)
find_library(LITEHTML_LIBRARY litehtml REQUIRED)
add_library(Tessaly::litehtml INTERFACE IMPORTED)
set_target_properties(Tessaly::litehtml PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${LITEHTML_INCLUDE_DIR}"
  INTERFACE_LINK_LIBRARIES "${LITEHTML_LIBRARY}")
