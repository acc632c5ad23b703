# quorvel_add_fuzz_test(<name> SOURCES <files...> [INCLUDES <targets...>] [LINK <items...>]
#                       [SEEDS <folders...>] [ARGS <libFuzzer options...>] [NO_LEAK_CHECK])
# A libFuzzer target, registered with CTest to run for 30 seconds under the
# address and undefined-behaviour sanitizers. libFuzzer is clang's, so the
# target is built with clang beside the main build (which may use another
# compiler): every source is compiled on its own (once per folder, whichever
# targets of the folder use it, through the build's compiler launcher), then
# linked with the LINK items (library files; generator expressions welcome).
# INCLUDES names targets whose include folders the sources need. The corpus
# grows in the build folder; SEEDS are read as well. NO_LEAK_CHECK: memory
# that outlives an input by design (caches of the code under test) is no
# finding. Nothing is built or run where clang is missing, or when
# QUORVEL_FUZZ is off.
option(QUORVEL_FUZZ "Build and run the libFuzzer targets (needs clang)" ON)
if(QUORVEL_FUZZ)
  find_program(QUORVEL_CLANGXX NAMES clang++-14 clang++)
endif()

function(quorvel_add_fuzz_test name)
  if(NOT QUORVEL_FUZZ OR NOT QUORVEL_CLANGXX)
    return()
  endif()
  cmake_parse_arguments(ARG "NO_LEAK_CHECK" "" "SOURCES;INCLUDES;LINK;SEEDS;ARGS" ${ARGN})
  set(flags -std=c++20 -g -O1 -fPIC -Wall -Wextra -fno-sanitize-recover=undefined)
  set(includes -I${QUORVEL_SOURCE_ROOT})
  foreach(target IN LISTS ARG_INCLUDES)
    list(APPEND includes "-I$<JOIN:$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>,$<SEMICOLON>-I>")
  endforeach()

  set(objects)
  foreach(source IN LISTS ARG_SOURCES)
    get_filename_component(source "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(RELATIVE_PATH relative "${QUORVEL_SOURCE_ROOT}" "${source}")
    set(object "${CMAKE_CURRENT_BINARY_DIR}/fuzz-objects/${relative}.o")
    list(APPEND objects "${object}")
    get_property(made DIRECTORY PROPERTY QUORVEL_FUZZ_OBJECTS)
    if("${object}" IN_LIST made)
      continue()
    endif()
    set_property(DIRECTORY APPEND PROPERTY QUORVEL_FUZZ_OBJECTS "${object}")
    get_filename_component(folder "${object}" DIRECTORY)
    file(RELATIVE_PATH shown "${CMAKE_BINARY_DIR}" "${object}")
    add_custom_command(OUTPUT "${object}"
      COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
      COMMAND ${CMAKE_CXX_COMPILER_LAUNCHER} ${QUORVEL_CLANGXX} ${flags}
              -fsanitize=fuzzer-no-link,address,undefined ${includes}
              -MD -MF "${object}.d" -c "${source}" -o "${object}"
      DEPENDS "${source}"
      DEPFILE "${object}.d"
      COMMENT "Building fuzz object ${shown} with clang"
      COMMAND_EXPAND_LISTS VERBATIM)
  endforeach()

  set(binary "${CMAKE_CURRENT_BINARY_DIR}/${name}")
  add_custom_command(OUTPUT "${binary}"
    COMMAND ${QUORVEL_CLANGXX} -fsanitize=fuzzer,address,undefined ${objects} ${ARG_LINK} -pthread -o "${binary}"
    DEPENDS ${objects}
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
