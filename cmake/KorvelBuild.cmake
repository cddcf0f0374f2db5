# Build rules shared by every folder: warnings, static Windows programs, test registration.

# The 32-bit Windows build, whose programs also start on Windows XP SP3.
if(WIN32 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86)$")
  set(KORVEL_WIN32_X86 ON)
else()
  set(KORVEL_WIN32_X86 OFF)
endif()

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/program_resources.cmake)
  include(${CMAKE_CURRENT_LIST_DIR}/delay_imports.cmake)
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
  # DLLs needs the stubs: see cmake/delay_imports.cmake.
  add_compile_definitions(_USER32_ _GDI32_ _COMCTL32_ _SHELL32_)
  # One self-contained .exe: no libstdc++/libgcc/winpthread DLLs beside it.
  add_link_options(-static -static-libgcc -static-libstdc++ -municode)
  # No build folder in the code, so that every build of a commit compiles to the same objects:
  # the release's are then the same bytes each time, and the compiler cache hands the test
  # builds' objects to the release build.
  add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=build)
  if(KORVEL_RELEASE)
    # Released programs: no link time in the PE header either. They are stripped when packed,
    # after the delay-load check, which reads their symbols.
    add_link_options(-Wl,--no-insert-timestamp)
  endif()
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
# it; sysinfo/win32/tick_count64_win32.cpp. The object must be one of the program's own sources: a
# static library member is linked only for a symbol that is undefined when the linker reaches the
# library, and the slot is not yet, as winpthread comes later on the command line; kernel32's
# import library, after winpthread, would then supply the slot.
function(korvel_supply_xp_imports target)
  if(KORVEL_WIN32_X86)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/sysinfo/win32/tick_count64_win32.cpp)
  endif()
endfunction()

# Applies the project's warnings to a target of our own (not to GoogleTest).
function(korvel_warnings target)
  target_compile_options(${target} PRIVATE ${KORVEL_WARNINGS})
endfunction()

# korvel_library(NAME name SOURCES ... [DEPENDS ...]): the static library of one folder. Every
# include names its file from the repository root ("installer/window/model/list_model.h"), so the
# root is the one include directory a library hands on.
function(korvel_library)
  cmake_parse_arguments(L "" "NAME" "SOURCES;DEPENDS" ${ARGN})
  add_library(${L_NAME} STATIC ${L_SOURCES})
  target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${L_NAME} PUBLIC ${L_DEPENDS})
  korvel_warnings(${L_NAME})
endfunction()

# GoogleTest: the machine's own libraries for the Linux builds; built from the machine's sources
# for the Windows builds, at the level of optimisation of the test programs (korvel_add_gtest).
macro(korvel_add_googletest)
  if(WIN32)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    foreach(target gtest gmock)
      korvel_test_optimisation(${target})
    endforeach()
  else()
    find_package(GTest REQUIRED)
  endif()
endmacro()

# korvel_test_optimisation(target): the code of a test program itself (its cases, GoogleTest) is
# compiled at -O1 in the optimised builds, which compiles much faster; the code under test, in
# the folders' libraries, keeps the build's level, so the tests test what ships.
function(korvel_test_optimisation target)
  if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
    target_compile_options(${target} PRIVATE -O1)
  endif()
endfunction()

# Wine prefixes of the Windows-side tests, inside the build tree. Each is made by a setup test
# (a CTest fixture of the same name) before the first test that needs it, so that parallel tests
# never race to make it. "wineprefix" is the one most tests share. Every prefix, and every
# scenario's, is a copy of one template booted once per build tree (the fixture "wine_template"),
# since a copy takes seconds where a boot takes most of a minute.
set(KORVEL_WINE_RUN ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh)
set(KORVEL_WINE_TEMPLATE ${CMAKE_BINARY_DIR}/wineprefix-template)
set(KORVEL_TEST_SUPPORT ${PROJECT_SOURCE_DIR}/tests/support)

# korvel_wine_prefix(NAME fixture DIR directory [COMMAND ...]): the setup test "fixture" makes the
# prefix with COMMAND (default: wine-run.sh --init), WINEPREFIX set to the directory.
function(korvel_wine_prefix)
  cmake_parse_arguments(P "" "NAME;DIR" "COMMAND" ${ARGN})
  if(NOT P_COMMAND)
    set(P_COMMAND ${KORVEL_WINE_RUN} --init)
  endif()
  add_test(NAME ${P_NAME} COMMAND ${P_COMMAND})
  set_tests_properties(${P_NAME} PROPERTIES FIXTURES_SETUP ${P_NAME} FIXTURES_REQUIRED wine_template
    ENVIRONMENT "WINEPREFIX=${P_DIR};KORVEL_WINE_TEMPLATE=${KORVEL_WINE_TEMPLATE}")
  set_property(GLOBAL PROPERTY korvel_prefix_dir_${P_NAME} ${P_DIR})
endfunction()

# korvel_add_wine_test(NAME name COMMAND ... [WINE_PREFIX fixture] [DISPLAY] [LABELS ...]
#                      [FIXTURES ...] [ENVIRONMENT ...])
# A Windows-side test: COMMAND runs with WINEPREFIX set to the prefix of the fixture WINE_PREFIX
# (default "wineprefix"), after the setup tests of that fixture and of FIXTURES. DISPLAY: it runs
# on a private Xvfb server, and such tests take turns in their prefix. ENVIRONMENT adds variables.
function(korvel_add_wine_test)
  cmake_parse_arguments(T "DISPLAY" "NAME;WINE_PREFIX" "COMMAND;LABELS;FIXTURES;ENVIRONMENT" ${ARGN})
  if(NOT T_WINE_PREFIX)
    set(T_WINE_PREFIX wineprefix)
  endif()
  get_property(dir GLOBAL PROPERTY korvel_prefix_dir_${T_WINE_PREFIX})
  if(NOT dir)
    message(FATAL_ERROR "${T_NAME}: no Wine prefix ${T_WINE_PREFIX} (korvel_wine_prefix)")
  endif()
  set(labels wine ${T_LABELS})
  if(T_DISPLAY)
    set(T_COMMAND ${KORVEL_TEST_SUPPORT}/with-xvfb.sh ${T_COMMAND})
    list(APPEND labels gui)
  endif()
  set(fixtures ${T_WINE_PREFIX} ${T_FIXTURES})
  set(environment WINEPREFIX=${dir} KORVEL_WINE_TEMPLATE=${KORVEL_WINE_TEMPLATE} ${T_ENVIRONMENT})
  add_test(NAME ${T_NAME} COMMAND ${T_COMMAND})
  set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED "${fixtures}" LABELS "${labels}"
    ENVIRONMENT "${environment}")
  if(T_DISPLAY)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_LOCK ${T_WINE_PREFIX})
  endif()
endfunction()

# korvel_add_gtest(NAME name SOURCES ... LIBS ... [LABELS ...] [PREFIX test-name-prefix]
#                  [WINE_PREFIX fixture] [DISPLAY] [FIXTURES ...] [ENVIRONMENT ...])
# A GoogleTest program. Native builds: one CTest entry per test case, named with the prefix in
# front if one is given. Windows builds: one entry per program, run under Wine as
# korvel_add_wine_test describes. A window test links korvel_resources for Korvel's manifest
# (common controls 6).
function(korvel_add_gtest)
  cmake_parse_arguments(T "DISPLAY" "NAME;PREFIX;WINE_PREFIX" "SOURCES;LIBS;LABELS;FIXTURES;ENVIRONMENT" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  korvel_warnings(${T_NAME})
  korvel_test_optimisation(${T_NAME})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(WIN32)
    # gtest_main's main() is narrow; -municode wants wmain, so link our own entry, which installs
    # the real platform.
    target_sources(${T_NAME} PRIVATE ${KORVEL_TEST_SUPPORT}/gtest_wmain.cpp)
    target_link_libraries(${T_NAME} PRIVATE korvel_sysinfo_win32)
    set(display)
    if(T_DISPLAY)
      set(display DISPLAY)
    endif()
    korvel_add_wine_test(NAME ${T_NAME} COMMAND ${KORVEL_WINE_RUN} $<TARGET_FILE:${T_NAME}> ${display}
      WINE_PREFIX ${T_WINE_PREFIX} LABELS ${T_LABELS} FIXTURES ${T_FIXTURES} ENVIRONMENT ${T_ENVIRONMENT})
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
    include(GoogleTest)
    gtest_discover_tests(${T_NAME} TEST_PREFIX "${T_PREFIX}" PROPERTIES LABELS "native;${T_LABELS}"
      DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

if(WIN32 AND KORVEL_TESTS)
  add_test(NAME wine_template COMMAND ${KORVEL_WINE_RUN} --template)
  set_tests_properties(wine_template PROPERTIES FIXTURES_SETUP wine_template
    ENVIRONMENT "KORVEL_WINE_TEMPLATE=${KORVEL_WINE_TEMPLATE}")
  korvel_wine_prefix(NAME wineprefix DIR ${CMAKE_BINARY_DIR}/wineprefix)
  # The real windows under Wine get a prefix of their own, so that no desktop started without a
  # display by a parallel test is shared with them.
  korvel_wine_prefix(NAME gui_prefix DIR ${CMAKE_BINARY_DIR}/wineprefix-gui)
endif()
