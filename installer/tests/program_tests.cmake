# Tests of the program itself: the module order, and under Wine the program's DLL loading.
korvel_add_gtest(NAME korvel_program_modules_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/program_modules_test.cpp
  LIBS korvel_modules)

if(WIN32)
  add_test(NAME korvel_dll_planting
    COMMAND ${CMAKE_SOURCE_DIR}/installer/window/tests/with-xvfb.sh
            ${CMAKE_CURRENT_LIST_DIR}/dll_planting_test.sh ${KORVEL_WINE_RUN} $<TARGET_FILE:Korvel>
            $<TARGET_FILE:planted_library> $<TARGET_FILE:naive_loader> ${CMAKE_CURRENT_BINARY_DIR}/dll-planting)
  set_tests_properties(korvel_dll_planting PROPERTIES FIXTURES_REQUIRED gui_prefix RESOURCE_LOCK gui_prefix
    LABELS "wine;gui" ENVIRONMENT "WINEPREFIX=${KORVEL_GUI_PREFIX}")
endif()
