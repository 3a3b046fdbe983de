# linux-zstd.cmake -- the libzstd of the Linux build and of the payload generator
#
# The zstd 1.5.6 that the Windows programs link, from the prefix
# scripts/deps.sh builds beside FLTK (linux-fltk.cmake runs it first), so
# every program of a build compresses and unpacks with the same library; a
# clone without the archives takes Debian's libzstd-dev instead. Defines
# the target pellixkit_zstd.

add_library(pellixkit_zstd INTERFACE)
set(zstd_prefix "${CMAKE_BINARY_DIR}/deps-linux")
if(EXISTS "${zstd_prefix}/lib/libzstd.a")
  find_package(Threads REQUIRED)
  target_include_directories(pellixkit_zstd SYSTEM INTERFACE "${zstd_prefix}/include")
  target_link_libraries(pellixkit_zstd INTERFACE "${zstd_prefix}/lib/libzstd.a" Threads::Threads)
else()
  message(WARNING "No zstd 1.5.6 built from ${PELLIXKIT_THIRD_PARTY}: using the system's libzstd")
  pkg_check_modules(LIBZSTD REQUIRED IMPORTED_TARGET libzstd)
  target_link_libraries(pellixkit_zstd INTERFACE PkgConfig::LIBZSTD)
endif()
