# mingw-flags.cmake -- hardening and reproducibility flags of every Windows
# build, the installer's and its FLTK and libzip alike (both toolchains
# include this, and scripts/deps.sh keys its cache on it).
#
# The stack protector and _FORTIFY_SOURCE come from libssp, which -static
# links into the program: no libssp DLL lies beside it. The loader gets
# ASLR and DEP asked for explicitly, not left to the linker's defaults, and
# the PE header carries no link time, so two builds give the same bytes.
set(CMAKE_C_FLAGS_INIT "-fstack-protector-strong -D_FORTIFY_SOURCE=2")
set(CMAKE_CXX_FLAGS_INIT "-fstack-protector-strong -D_FORTIFY_SOURCE=2")
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-fstack-protector-strong -Wl,--dynamicbase -Wl,--nxcompat -Wl,--no-insert-timestamp")
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -Wl,--high-entropy-va")
endif()
