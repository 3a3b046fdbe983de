# linux-fltk.cmake -- the FLTK of the Linux build: the one the Windows programs ship
#
# FLTK 1.4.5 is built once per machine from the source archive in
# PELLIXKIT_THIRD_PARTY (scripts/deps.sh, into the dependency cache) and
# linked statically, so the GUI tests run the toolkit that users get.
# Debian 12 has no FLTK 1.4 package: a clone without the archives falls
# back to Debian's FLTK 1.3, with a warning. Defines the target
# pellixkit_fltk.

set(PELLIXKIT_THIRD_PARTY "$ENV{PELLIXKIT_THIRD_PARTY}"
    CACHE PATH "Folder of the third-party source archives and their SHA256SUMS")
if(NOT PELLIXKIT_THIRD_PARTY)
  set(PELLIXKIT_THIRD_PARTY "${CMAKE_SOURCE_DIR}/../shared/third_party")
endif()

add_library(pellixkit_fltk INTERFACE)
find_package(X11 REQUIRED)
if(EXISTS "${PELLIXKIT_THIRD_PARTY}/fltk-1.4.5-source.tar.gz")
  execute_process(COMMAND "${CMAKE_SOURCE_DIR}/scripts/deps.sh" linux "${CMAKE_BINARY_DIR}"
                          "${PELLIXKIT_THIRD_PARTY}" COMMAND_ERROR_IS_FATAL ANY)
  set(deps "${CMAKE_BINARY_DIR}/deps-linux")
  find_package(Fontconfig REQUIRED)
  find_package(Threads REQUIRED)
  # As system headers, FLTK's warnings are its own, as with Debian's
  # package; named by the link's path, which becomes "deps" in the debug
  # information, whichever cache the build uses (GCC would take the real
  # path of a system header folder when that is shorter; clang does not).
  target_include_directories(pellixkit_fltk SYSTEM INTERFACE "${deps}/include")
  target_compile_options(pellixkit_fltk INTERFACE
                         $<$<CXX_COMPILER_ID:GNU>:-fno-canonical-system-headers>
                         -ffile-prefix-map=${deps}=deps)
  target_link_libraries(pellixkit_fltk INTERFACE
    "${deps}/lib/libfltk.a" X11::Xft X11::Xrender X11::Xfixes X11::Xext X11::X11
    Fontconfig::Fontconfig Threads::Threads ${CMAKE_DL_LIBS} m)
else()
  message(WARNING "No ${PELLIXKIT_THIRD_PARTY}/fltk-1.4.5-source.tar.gz: building with "
                  "the system's FLTK instead of the 1.4.5 that the Windows programs ship")
  find_library(FLTK_LIBRARY fltk REQUIRED)
  find_path(FLTK_INCLUDE_DIR FL/Fl.H REQUIRED)
  target_include_directories(pellixkit_fltk INTERFACE ${FLTK_INCLUDE_DIR})
  target_link_libraries(pellixkit_fltk INTERFACE ${FLTK_LIBRARY} ${X11_LIBRARIES})
endif()
