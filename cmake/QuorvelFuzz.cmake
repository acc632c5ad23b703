# quorvel_add_fuzz_test(<name> SOURCES <files...> [LIBRARIES <our libraries...>] [INCLUDES <targets...>]
#                       [LINK <items...>] [SEEDS <folders...>] [ARGS <libFuzzer options...>] [NO_LEAK_CHECK])
# A libFuzzer target, registered with CTest to run for 30 seconds under the
# address and undefined-behaviour sanitizers. libFuzzer is clang's, so the
# target is built with clang beside the main build (which may use another
# compiler), through the build's compiler launcher. SOURCES hold the entry
# and any code of its own. LIBRARIES are libraries of ours (Quorvel::Model):
# every source of each is compiled with the library's own include folders and
# definitions into an archive of its own (once per folder, whichever targets
# of the folder use it), of which the link takes only what the entry needs, so
# a library's new files come along by themselves. SOURCES see what users of
# the LIBRARIES and of the INCLUDES targets see. LINK names what the rest
# needs (library files; generator expressions welcome). The corpus grows in
# the build folder; SEEDS are read as well. NO_LEAK_CHECK: memory that
# outlives an input by design (caches of the code under test) is no finding.
# Nothing is built or run where clang is missing, or when QUORVEL_FUZZ is off.
option(QUORVEL_FUZZ "Build and run the libFuzzer targets (needs clang)" ON)
if(QUORVEL_FUZZ)
  find_program(QUORVEL_CLANGXX NAMES clang++-14 clang++)
endif()

set(QUORVEL_FUZZ_FLAGS -std=c++20 -g -O1 -fPIC -Wall -Wextra -Wsuggest-override -Wnon-virtual-dtor -Woverloaded-virtual
  -fno-sanitize-recover=undefined
  -fsanitize=fuzzer-no-link,address,undefined)

# Compiler flags for a target's include folders and definitions, with those
# of what it links (prefix INTERFACE_: what its users get); in `flags_var`.
function(quorvel_fuzz_usage flags_var target prefix)
  set(includes "$<TARGET_PROPERTY:${target},${prefix}INCLUDE_DIRECTORIES>")
  set(definitions "$<TARGET_PROPERTY:${target},${prefix}COMPILE_DEFINITIONS>")
  set(${flags_var}
    "$<$<BOOL:${includes}>:-I$<JOIN:${includes},$<SEMICOLON>-I>>"
    "$<$<BOOL:${definitions}>:-D$<JOIN:${definitions},$<SEMICOLON>-D>>"
    PARENT_SCOPE)
endfunction()

# One object of a source compiled by clang with these flags, once per folder;
# its path in `object_var`.
function(quorvel_fuzz_object object_var source)
  file(RELATIVE_PATH relative "${QUORVEL_SOURCE_ROOT}" "${source}")
  set(object "${CMAKE_CURRENT_BINARY_DIR}/fuzz-objects/${relative}.o")
  set(${object_var} "${object}" PARENT_SCOPE)
  get_property(made DIRECTORY PROPERTY QUORVEL_FUZZ_OBJECTS)
  if("${object}" IN_LIST made)
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY QUORVEL_FUZZ_OBJECTS "${object}")
  get_filename_component(folder "${object}" DIRECTORY)
  file(RELATIVE_PATH shown "${CMAKE_BINARY_DIR}" "${object}")
  add_custom_command(OUTPUT "${object}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
    COMMAND ${CMAKE_CXX_COMPILER_LAUNCHER} ${QUORVEL_CLANGXX} ${QUORVEL_FUZZ_FLAGS} -I${QUORVEL_SOURCE_ROOT} ${ARGN}
            -MD -MF "${object}.d" -c "${source}" -o "${object}"
    DEPENDS "${source}"
    DEPFILE "${object}.d"
    COMMENT "Building fuzz object ${shown} with clang"
    COMMAND_EXPAND_LISTS VERBATIM)
endfunction()

# The archive of a library's sources compiled by clang, once per folder; its
# path in `archive_var`.
function(quorvel_fuzz_library archive_var library)
  get_target_property(real ${library} ALIASED_TARGET)
  if(NOT real)
    set(real ${library})
  endif()
  set(archive "${CMAKE_CURRENT_BINARY_DIR}/fuzz-objects/lib${real}.a")
  set(${archive_var} "${archive}" PARENT_SCOPE)
  get_property(made DIRECTORY PROPERTY QUORVEL_FUZZ_ARCHIVES)
  if("${archive}" IN_LIST made)
    return()
  endif()
  set_property(DIRECTORY APPEND PROPERTY QUORVEL_FUZZ_ARCHIVES "${archive}")
  get_target_property(sources ${real} SOURCES)
  get_target_property(folder ${real} SOURCE_DIR)
  quorvel_fuzz_usage(flags ${real} "")
  set(objects)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${folder}")
    quorvel_fuzz_object(object "${source}" ${flags})
    list(APPEND objects "${object}")
  endforeach()
  add_custom_command(OUTPUT "${archive}"
    COMMAND ${CMAKE_COMMAND} -E rm -f "${archive}"
    COMMAND ${CMAKE_AR} qcs "${archive}" ${objects}
    DEPENDS ${objects}
    COMMENT "Archiving ${real} for the fuzz targets"
    VERBATIM)
endfunction()

function(quorvel_add_fuzz_test name)
  if(NOT QUORVEL_FUZZ OR NOT QUORVEL_CLANGXX)
    return()
  endif()
  cmake_parse_arguments(ARG "NO_LEAK_CHECK" "" "SOURCES;LIBRARIES;INCLUDES;LINK;SEEDS;ARGS" ${ARGN})

  set(entry_flags)
  foreach(library IN LISTS ARG_LIBRARIES ARG_INCLUDES)
    quorvel_fuzz_usage(flags ${library} INTERFACE_)
    list(APPEND entry_flags ${flags})
  endforeach()
  set(objects)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    quorvel_fuzz_object(object "${source}" ${entry_flags})
    list(APPEND objects "${object}")
  endforeach()
  set(archives)
  foreach(library IN LISTS ARG_LIBRARIES)
    quorvel_fuzz_library(archive ${library})
    list(APPEND archives "${archive}")
  endforeach()

  set(binary "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  add_custom_command(OUTPUT "${binary}"
    COMMAND ${QUORVEL_CLANGXX} -fsanitize=fuzzer,address,undefined ${objects}
            -Wl,--start-group ${archives} -Wl,--end-group ${ARG_LINK} -pthread -o "${binary}"
    DEPENDS ${objects} ${archives}
    COMMENT "Linking the fuzz target ${name} with clang"
    COMMAND_EXPAND_LISTS VERBATIM)
  add_custom_target(${name}_build ALL DEPENDS "${binary}")

  set(corpus "${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus")
  file(MAKE_DIRECTORY "${corpus}")
  set(options -max_total_time=30 -rss_limit_mb=2048 -print_final_stats=1)
  set(environment "QT_QPA_PLATFORM=offscreen")
  if(ARG_NO_LEAK_CHECK)
    list(APPEND options -detect_leaks=0)
    string(APPEND environment ";ASAN_OPTIONS=detect_leaks=0")
  endif()
  add_test(NAME ${name} COMMAND "${binary}" ${options} ${ARG_ARGS} "${corpus}" ${ARG_SEEDS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 ENVIRONMENT "${environment}")
endfunction()
