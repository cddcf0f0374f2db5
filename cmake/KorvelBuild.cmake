# Build rules shared by every folder: warnings, static Windows programs, test registration.

# The 32-bit Windows build, whose programs also start on Windows XP SP3.
if(WIN32 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
  set(KORVEL_WIN32_X86 ON)
else()
  set(KORVEL_WIN32_X86 OFF)
endif()

if(WIN32)
  # The oldest Windows each build starts on: XP SP3 for the 32-bit programs, 7 for the 64-bit ones.
  # The headers then declare nothing newer, so a later function can only be reached by looking it
  # up at run time (cmake/xp-sp3-imports.txt lists what the 32-bit programs may import).
  if(KORVEL_WIN32_X86)
    set(KORVEL_WINDOWS_MINIMUM 0x0501)
  else()
    set(KORVEL_WINDOWS_MINIMUM 0x0601)
  endif()
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX
    _WIN32_WINNT=${KORVEL_WINDOWS_MINIMUM} WINVER=${KORVEL_WINDOWS_MINIMUM})
  # The window DLLs' functions are declared without __declspec(dllimport), so that calls name the
  # import library's jump stub rather than its __imp_ pointer. A program that delay-loads these
  # DLLs needs the stubs: see installer/delay_imports.cmake.
  add_compile_definitions(_USER32_ _GDI32_ _COMCTL32_ _SHELL32_)
  # One self-contained .exe: no libstdc++/libgcc/winpthread DLLs beside it.
  add_link_options(-static -static-libgcc -static-libstdc++ -municode)
endif()

# GCC 12 reports -Wrestrict false positives inside libstdc++ string code at -O3. Clang (the fuzz
# build) does not know the option and would fail on it under -Werror.
set(KORVEL_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND KORVEL_WARNINGS -Wno-restrict)
endif()

if(KORVEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# korvel_supply_xp_imports(target): in the 32-bit build, the program defines the import slot of
# GetTickCount64 (Vista and later) itself, for the static winpthread library, which calls through
# it; sysinfo/tick_count64_win32.cpp. The object must be one of the program's own sources: a static
# library member is linked only for a symbol that is undefined when the linker reaches the library,
# and the slot is not yet, as winpthread comes later on the command line; kernel32's import
# library, after winpthread, would then supply the slot.
function(korvel_supply_xp_imports target)
  if(KORVEL_WIN32_X86)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/sysinfo/tick_count64_win32.cpp)
  endif()
endfunction()

# Applies the project's warnings to a target of our own (not to GoogleTest).
function(korvel_warnings target)
  target_compile_options(${target} PRIVATE ${KORVEL_WARNINGS})
endfunction()

macro(korvel_add_googletest)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endmacro()

# Wine prefix shared by the Windows-side tests of one build tree. The first test that
# needs it creates it (fixture "wineprefix"), so parallel tests never race to build it.
set(KORVEL_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix for the Windows-side tests")
set(KORVEL_WINE_RUN ${CMAKE_SOURCE_DIR}/cmake/wine-run.sh)

# korvel_add_gtest(NAME name SOURCES ... LIBS ... [LABELS ...] [PREFIX prefix])
# Native builds: one CTest entry per test case, named with the prefix in front if one is given.
# Windows builds: one entry per program, run under Wine through the cross-compiling emulator.
function(korvel_add_gtest)
  cmake_parse_arguments(T "" "NAME;PREFIX" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  korvel_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(WIN32)
    # gtest_main's main() is narrow; -municode wants wmain, so link our own entry.
    target_sources(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/gtest_wmain.cpp)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED wineprefix LABELS "wine;${T_LABELS}"
      ENVIRONMENT "WINEPREFIX=${KORVEL_WINEPREFIX}")
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
    include(GoogleTest)
    gtest_discover_tests(${T_NAME} TEST_PREFIX "${T_PREFIX}" PROPERTIES LABELS "native;${T_LABELS}"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

if(WIN32 AND KORVEL_TESTS)
  add_test(NAME wineprefix COMMAND ${KORVEL_WINE_RUN} --init)
  set_tests_properties(wineprefix PROPERTIES FIXTURES_SETUP wineprefix
    ENVIRONMENT "WINEPREFIX=${KORVEL_WINEPREFIX}")
endif()
