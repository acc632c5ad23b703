# quorvel_add_screenshot_views(SOURCES <files...> LIBS <targets...>)
# A folder with views registers them with quorvel-screenshot here, beside
# its own library: the sources (which register their views when the program
# starts) are compiled into the screenshot program and its smoke test, linked
# with the given libraries. No central list needs editing. Like the tool and
# the fakes, they are test-side code: built with the tests only.
function(quorvel_add_screenshot_views)
  if(NOT QUORVEL_WITH_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    set_property(GLOBAL APPEND PROPERTY QUORVEL_SCREENSHOT_SOURCES "${path}")
  endforeach()
  set_property(GLOBAL APPEND PROPERTY QUORVEL_SCREENSHOT_LIBS ${ARG_LIBS})
endfunction()

# Run once every folder has been read (deferred from tools/screenshot), so
# the order of add_subdirectory calls does not matter.
function(quorvel_collect_screenshot_views target)
  get_property(sources GLOBAL PROPERTY QUORVEL_SCREENSHOT_SOURCES)
  get_property(libs GLOBAL PROPERTY QUORVEL_SCREENSHOT_LIBS)
  list(REMOVE_DUPLICATES sources)
  list(REMOVE_DUPLICATES libs)
  target_sources(${target} PRIVATE ${sources})
  target_link_libraries(${target} PUBLIC ${libs})
endfunction()
