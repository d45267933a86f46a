# plumtide_game_module(NAME [FOLDERS f...] [DEPENDS m...])
# Builds the .cpp files of game/<folder> (default: game/NAME) into plumtide_NAME, linked to the
# engine and to the modules it depends on. Dependencies are transitive: a module may include the
# headers of everything below the modules it names.
set(PLUMTIDE_INCLUDE_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_includes.cmake)

function(plumtide_game_module name)
  cmake_parse_arguments(M "" "" "FOLDERS;DEPENDS" ${ARGN})
  if(NOT M_FOLDERS)
    set(M_FOLDERS ${name})
  endif()
  set(allowed ${M_FOLDERS})
  set(links plumtide_engine)
  foreach(dep ${M_DEPENDS})
    if(NOT TARGET plumtide_${dep})
      message(FATAL_ERROR "game module ${name} depends on ${dep}, which is not defined before it")
    endif()
    get_property(below GLOBAL PROPERTY PLUMTIDE_GAME_MODULE_${dep})
    list(APPEND allowed ${below})
    list(APPEND links plumtide_${dep})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY PLUMTIDE_GAME_MODULE_${name} ${allowed})

  set(sources)
  set(files)
  foreach(folder ${M_FOLDERS})
    file(GLOB_RECURSE cpp CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    file(GLOB_RECURSE hdr CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
    list(APPEND sources ${cpp})
    list(APPEND files ${cpp} ${hdr})
  endforeach()
  if(NOT sources)
    message(FATAL_ERROR "game module ${name} has no sources")
  endif()
  add_library(plumtide_${name} STATIC ${sources})
  target_include_directories(plumtide_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(plumtide_${name} PUBLIC ${links})

  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.includes.stamp)
  string(REPLACE ";" "," allowed_text "${allowed}")
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${name}.includes.files)
  string(REPLACE ";" "\n" files_text "${files}")
  file(WRITE ${list_file} "${files_text}\n")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DMODULE=${name} -DALLOWED=${allowed_text} -DFILES=${list_file} -DSTAMP=${stamp}
            -P ${PLUMTIDE_INCLUDE_CHECK}
    DEPENDS ${files} ${PLUMTIDE_INCLUDE_CHECK} ${list_file}
    COMMENT "Checking the includes of game module ${name}"
    VERBATIM)
  add_custom_target(plumtide_${name}_includes DEPENDS ${stamp})
  add_dependencies(plumtide_${name} plumtide_${name}_includes)
endfunction()
