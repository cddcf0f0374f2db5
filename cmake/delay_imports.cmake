# Delay-loaded import libraries for the program's window DLLs (user32, gdi32, comctl32, shell32).
# Their first use comes after RestrictDllSearch has confined the DLL search to the system
# directory, so that neither they nor the DLLs they import in turn are looked for in the program's
# folder. A static import would be resolved before the program's first line, with the program's
# folder searched first (Wine's user32 imports version.dll, for one).
#
# How a delay-loaded call binds: the program calls the function's jump stub, which jumps through
# its slot; until the first call the slot holds the address of the stub's second half, which hands
# the slot to the delay-load helper. The helper loads the DLL, writes the function's address into
# the slot and jumps there.
#
# ld's i386 back end drops an import library member's code section when nothing refers to the
# jump stub in it: code compiled against __declspec(dllimport) declarations calls through the
# __imp_ slot and never names the stub, which suits ordinary imports, where the loader fills the
# slot. A delay-load slot points into that very section, so after the drop it holds 0 and the first
# call jumps to address 0. The x86-64 back end does not drop stubs. So the window DLLs' functions
# are declared without dllimport (KorvelBuild.cmake): calls name the stub, and ld keeps it. Each
# program that delay-loads is checked after linking: every slot must start out in its code
# (cmake/pe_imports.py --check-delay-thunks), so a call through a bare __imp_ slot fails the build.
#
# korvel_delay_load_window_dlls(target): the target links the window DLLs delay-loaded. The
# libraries carry the system names (libuser32.a, ...) in a folder searched before the toolchain's.
function(korvel_delay_load_window_dlls target)
  set(dir ${CMAKE_BINARY_DIR}/delay-imports)
  if(NOT EXISTS ${dir}/done)
    file(MAKE_DIRECTORY ${dir})
    get_filename_component(bin_dir ${CMAKE_CXX_COMPILER} DIRECTORY)
    string(REGEX REPLACE "-g\\+\\+(-posix)?$" "" prefix ${CMAKE_CXX_COMPILER})
    set(dlltool ${prefix}-dlltool)
    set(nm ${prefix}-nm)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "64")
      set(machine i386:x86-64)
      set(kill_at "")
      set(import_pattern "^__imp_(.+)$")
    else()
      set(machine i386)
      set(kill_at --kill-at)
      set(import_pattern "^__imp__(.+)$")
    endif()
    foreach(lib user32 gdi32 comctl32 shell32)
      find_library(system_${lib} NAMES ${lib} REQUIRED NO_CACHE)
      execute_process(COMMAND ${nm} --defined-only -g ${system_${lib}} OUTPUT_VARIABLE symbols
                      COMMAND_ERROR_IS_FATAL ANY)
      string(REPLACE "\n" ";" lines "${symbols}")
      set(def "LIBRARY ${lib}.dll\nEXPORTS\n")
      foreach(line IN LISTS lines)
        if(line MATCHES " I (.+)$")
          set(symbol ${CMAKE_MATCH_1})
          if(symbol MATCHES "${import_pattern}")
            string(APPEND def "${CMAKE_MATCH_1}\n")
          endif()
        endif()
      endforeach()
      file(WRITE ${dir}/${lib}.def "${def}")
      execute_process(COMMAND ${dlltool} -m ${machine} ${kill_at} --input-def ${dir}/${lib}.def
                              --dllname ${lib}.dll --output-delaylib ${dir}/lib${lib}.a
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    file(WRITE ${dir}/done "")
  endif()
  target_link_directories(${target} BEFORE PRIVATE ${dir})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/pe_imports.py --check-delay-thunks $<TARGET_FILE:${target}>
    VERBATIM)
endfunction()
