# QUORVEL_BUILD_NUMBER: the integer build of this checkout. The camera
# extension's manifest carries it, and an application finds an installed
# extension of a lower build and replaces it. Give it with
# -DQUORVEL_BUILD_NUMBER=<n>; otherwise it is the number of commits up to HEAD,
# counted at every configure (./run.sh configures on every run).
if(NOT DEFINED QUORVEL_BUILD_NUMBER)
  set(QUORVEL_BUILD_NUMBER 1)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(
      COMMAND ${GIT_EXECUTABLE} rev-list --count HEAD
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      OUTPUT_VARIABLE quorvel_commit_count
      RESULT_VARIABLE quorvel_git_result
      OUTPUT_STRIP_TRAILING_WHITESPACE
      ERROR_QUIET)
    if(quorvel_git_result EQUAL 0 AND quorvel_commit_count MATCHES "^[0-9]+$")
      set(QUORVEL_BUILD_NUMBER ${quorvel_commit_count})
    endif()
  endif()
endif()
if(NOT QUORVEL_BUILD_NUMBER MATCHES "^[0-9]+$")
  message(FATAL_ERROR "QUORVEL_BUILD_NUMBER must be a decimal integer, not '${QUORVEL_BUILD_NUMBER}'")
endif()
message(STATUS "Quorvel build number: ${QUORVEL_BUILD_NUMBER}")
