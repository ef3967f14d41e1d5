# Helpers shared by every folder of the project.

option(FERRYDESK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(FERRYDESK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings as errors on our own targets only.
function(fd_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Test executables that the asan preset builds and runs.
add_custom_target(asan_tests)

# fd_add_test(NAME SOURCES src... [LIBS lib...] [ASAN] [PURE] [LABEL label])
# A GoogleTest executable whose tests CTest lists one by one. Tests run from
# the build tree with the environment that scripts/test prepares. ASAN puts
# it in the sanitizer build (the asan preset builds only those executables,
# and tests of executables not built are not listed there). Tests share the
# fixture servers and the SQLite test file, with fixed table names, so they
# run one at a time unless PURE says the executable touches none of them.
function(fd_add_test name)
  cmake_parse_arguments(ARG "ASAN;PURE" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  fd_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} fd_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  if(ARG_ASAN)
    add_dependencies(asan_tests ${name})
  elseif(FERRYDESK_SANITIZE)
    # The sanitizer build runs only the executables marked ASAN.
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  if(NOT ARG_LABEL)
    set(ARG_LABEL ${name})
  endif()
  set(lock RESOURCE_LOCK fixture_databases)
  if(ARG_PURE)
    set(lock)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}"
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 300 ${lock})
endfunction()

# The SQLite3 driver loads and unloads libodbcinst itself; leak reports from
# an unloaded library cannot be matched by the suppressions, so sanitizer
# builds keep it loaded for the whole run.
if(FERRYDESK_SANITIZE)
  link_libraries("-Wl,--push-state,--no-as-needed" odbcinst "-Wl,--pop-state")
endif()
