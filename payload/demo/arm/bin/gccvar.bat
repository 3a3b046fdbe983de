@echo off
rem Puts the ARM tool chain first on the PATH for a command prompt build.
set PATH=%~dp0;%PATH%
arm-none-eabi-gcc --version
