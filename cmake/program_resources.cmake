# Icon, application manifest and version resource of a program, from cmake/program.rc.in.
# korvel_program_resources(target name description icon manifest_template) makes an object
# library "target" holding the program's compiled resource script; link it into the program.
# The icon and the manifest template are files of the calling folder. The manifests name the
# build's architecture for the common controls: x86 or amd64.
enable_language(RC)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "64")
  set(KORVEL_MANIFEST_ARCH amd64)
else()
  set(KORVEL_MANIFEST_ARCH x86)
endif()

function(korvel_program_resources target name description icon manifest_template)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/resources)
  set(KORVEL_RC_NAME ${name})
  set(KORVEL_RC_DESCRIPTION ${description})
  set(KORVEL_RC_ICON ${CMAKE_CURRENT_SOURCE_DIR}/${icon})
  set(KORVEL_RC_MANIFEST ${dir}/${name}.manifest)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${manifest_template} ${KORVEL_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/program.rc.in ${dir}/${name}.rc @ONLY)
  add_library(${target} OBJECT ${dir}/${name}.rc)
  set_source_files_properties(${dir}/${name}.rc PROPERTIES OBJECT_DEPENDS
    "${KORVEL_RC_MANIFEST};${KORVEL_RC_ICON}")
endfunction()
