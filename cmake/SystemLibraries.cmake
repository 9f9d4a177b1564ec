# The system libraries under platform/, found through pkg-config; their targets are
# listed in CIRROVEX_SYSTEM_LIBRARIES. Shared by the game's build and the fuzz build.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(GD REQUIRED IMPORTED_TARGET gdlib)
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libswresample libavutil)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
find_package(Threads REQUIRED)
set(CIRROVEX_SYSTEM_LIBRARIES PkgConfig::SDL2 PkgConfig::FREETYPE PkgConfig::GD PkgConfig::FFMPEG
    PkgConfig::PCRE2 PkgConfig::X11)
