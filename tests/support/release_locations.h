// release_locations.h -- locations.txt contents as the releases carry them, for fixture payloads

#ifndef PELLIXKIT_TESTS_SUPPORT_RELEASE_LOCATIONS_H
#define PELLIXKIT_TESTS_SUPPORT_RELEASE_LOCATIONS_H

// Arduino 1.0.6: board files directly under hardware/pellix/, no
// arduino-core.jar, eleven spaces after ARMLIB_SUBDIR. 611 bytes.
static const char LOCATIONS_1_0_6[] =
    "# OS_WINDOWS\n"
    "\n"
    "# location to install binary tools\n"
    "TOOL_SUBDIR\t\t\"hardware/tools/\"\n"
    "# location to install ARM math library\n"
    "ARMLIB_SUBDIR           \"hardware/tools/arm/arm-none-eabi/lib/\"\n"
    "# location of the libraries\n"
    "LIBRARY_SUBDIR\t\t\"libraries/\"\n"
    "# location of the cores\n"
    "CORES_SUBDIR\t\t\"hardware/pellix/cores/\"\n"
    "# location of the keywords file\n"
    "KEYWORDS_SUBDIR\t\t\"lib/\"\n"
    "# location of the version.txt file\n"
    "VERSION_SUBDIR\t\t\"lib/\"\n"
    "# location of the examples\n"
    "EXAMPLES_SUBDIR\t\t\"examples/\"\n"
    "# location of boards.txt\n"
    "BOARDS_SUBDIR\t\t\"hardware/pellix/\"\n"
    "# jar file that contains Compiler.class, etc\n"
    "ARDUINO_JAR_FILE1\t\"lib/pde.jar\"\n"
    "\n"
    "\n";

// Arduino 1.6.3 to 1.6.7: board files under hardware/pellix/avr/. 684 bytes.
static const char LOCATIONS_1_6[] = "# OS_LINUX\n"
                                    "\n"
                                    "# location to install binary tools\n"
                                    "TOOL_SUBDIR\t\t\"hardware/tools/\"\n"
                                    "# location to install ARM math library\n"
                                    "ARMLIB_SUBDIR\t\t\"hardware/tools/arm/arm-none-eabi/lib/\"\n"
                                    "# location of the libraries\n"
                                    "LIBRARY_SUBDIR\t\t\"hardware/pellix/avr/libraries/\"\n"
                                    "# location of the cores\n"
                                    "CORES_SUBDIR\t\t\"hardware/pellix/avr/cores/\"\n"
                                    "# location of the keywords file\n"
                                    "KEYWORDS_SUBDIR\t\t\"lib/\"\n"
                                    "# location of the version.txt file\n"
                                    "VERSION_SUBDIR\t\t\"lib/\"\n"
                                    "# location of the examples\n"
                                    "EXAMPLES_SUBDIR\t\t\"examples/\"\n"
                                    "# location of boards.txt & platform.txt\n"
                                    "BOARDS_SUBDIR\t\t\"hardware/pellix/avr/\"\n"
                                    "# jar file that contains Compiler.class, etc\n"
                                    "ARDUINO_JAR_FILE1\t\"lib/pde.jar\"\n"
                                    "ARDUINO_JAR_FILE2\t\"lib/arduino-core.jar\"\n"
                                    "\n"
                                    "\n";

#endif
