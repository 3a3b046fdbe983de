# windows.cmake -- the Windows program's libraries, resources and linking
#
# FLTK, libzip and zstd come from the prefix that scripts/deps.sh builds
# (PELLIXKIT_WINDOWS_DEPS); zlib is mingw-w64's. Everything is linked
# statically, so each program imports only DLLs that ship with Windows, and
# of those only KnownDLLs (scripts/check-windows-program.sh checks it).

set(PELLIXKIT_WINDOWS_DEPS "" CACHE PATH "Prefix holding FLTK, libzip and zstd built for this architecture")
set(PELLIXKIT_PAYLOAD_GENERATOR "" CACHE FILEPATH "pellixkit-payload built for the build machine")
if(NOT EXISTS "${PELLIXKIT_WINDOWS_DEPS}/complete")
  message(FATAL_ERROR "PELLIXKIT_WINDOWS_DEPS (\"${PELLIXKIT_WINDOWS_DEPS}\") is no complete "
                      "dependency prefix; scripts/build-windows.sh makes one")
endif()

set(deps "${PELLIXKIT_WINDOWS_DEPS}")
add_library(pellixkit_windows_libraries INTERFACE)
# FL/images holds FLTK's own libpng and zlib headers. As system headers,
# their warnings are theirs, as with the Linux packages.
target_include_directories(pellixkit_windows_libraries SYSTEM INTERFACE "${deps}/include"
                                                                         "${deps}/include/FL/images")
# libzip's header imports its functions from a DLL unless told it is static.
target_compile_definitions(pellixkit_windows_libraries INTERFACE ZIP_STATIC)
# The prefix's headers are named by their path here, not by wherever the
# cache link leads (GCC would take the real path of a system header folder
# when that is shorter), and that path becomes "deps": the debug information
# is the same whichever folder and cache the build uses.
target_compile_options(pellixkit_windows_libraries INTERFACE -fno-canonical-system-headers
                                                             -ffile-prefix-map=${deps}=deps)
target_link_libraries(pellixkit_windows_libraries INTERFACE
  "${deps}/lib/libfltk.a" "${deps}/lib/libfltk_png.a" "${deps}/lib/libfltk_z.a"
  "${deps}/lib/libzip.a" "${deps}/lib/libzstd.a" z
  setupapi shell32 advapi32 ole32 oleaut32 uuid gdi32 ws2_32)
# No libstdc++, libgcc or winpthread DLL beside the program.
target_link_options(pellixkit_windows_libraries INTERFACE -static)

# pellixkit_system_dlls_only(TARGET): the Windows executable TARGET loads
# DLLs from the system folder only: its search is restricted before anything
# else runs, FLTK's one comctl32 function is taken from user32, and its
# print spooler and dialog functions from the system's winspool.drv and
# comdlg32.dll when called.
function(pellixkit_system_dlls_only target)
  target_sources(${target} PRIVATE "${CMAKE_SOURCE_DIR}/app/windows/dll_search.cc"
                                   "${CMAKE_SOURCE_DIR}/app/windows/track_mouse_event.cc"
                                   "${CMAKE_SOURCE_DIR}/app/windows/system_dialogs.cc")
endfunction()

# pellixkit_windows_program(TARGET ICON_PNG DESCRIPTION MANIFEST WINDOW|CONSOLE):
# gives the program its icon (made from ICON_PNG), version resource with
# that description, and the manifest file MANIFEST; a WINDOW program opens
# no console beside it.
function(pellixkit_windows_program target icon_png description manifest kind)
  set(out "${CMAKE_BINARY_DIR}/${target}-resources")
  add_custom_command(
    OUTPUT "${out}/program.ico"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${out}"
    COMMAND convert "${icon_png}" -background none -define icon:auto-resize=48,32,16
            "${out}/program.ico"
    DEPENDS "${icon_png}"
    COMMENT "Making the icon of ${target} from ${icon_png}"
    VERBATIM)
  set(program_name "${target}")
  set(program_description "${description}")
  set(program_manifest "${manifest}")
  configure_file("${CMAKE_SOURCE_DIR}/app/windows/program.rc.in" "${out}/program.rc" @ONLY)
  set_source_files_properties("${out}/program.rc" PROPERTIES
    OBJECT_DEPENDS "${out}/program.ico;${manifest}")
  target_sources(${target} PRIVATE "${out}/program.rc")
  pellixkit_system_dlls_only(${target})
  # Sections that start on a page boundary in the file, as in memory, let
  # the loader map the program instead of reading it in whole: with the
  # payload inside, that is a quarter of a gigabyte read at every start.
  target_link_options(${target} PRIVATE -Wl,--file-alignment,4096)
  # The program ships stripped; its symbols and debug information go beside
  # it into NAME.exe.debug, which debuggers find through the debug link.
  # objcopy stamps the PE header with SOURCE_DATE_EPOCH, else the time:
  # zero keeps the linker's zero, so two builds stay byte for byte equal.
  set(exe "$<TARGET_FILE:${target}>")
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug "${exe}" "${exe}.debug"
    COMMAND ${objcopy} --strip-all "--add-gnu-debuglink=${exe}.debug" "${exe}"
    VERBATIM)
  if(kind STREQUAL "WINDOW")
    target_link_options(${target} PRIVATE -mwindows)
  endif()
endfunction()
