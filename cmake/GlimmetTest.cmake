include(GoogleTest)

# glimmet_add_test(NAME SOURCES a.cpp ... LIBS module ... [GROUP SUITE VALUE ...]): a GoogleTest
# program registered with CTest, one CTest test per GoogleTest test. With GROUP, the parameterised
# suite SUITE is registered as one CTest test per parameter VALUE instead, running every test of
# that value in one process: for suites whose tests each boot an engine and build the same
# content, that halves their time.
# Tests run with the content folder known and SDL's headless drivers (test_environment.cpp).
# GLIMMET_TEST_PROGRAMS, when set, names the only test programs to build and register (the
# ThreadSanitizer build runs those that use other threads); the others stay out of the build.
set(GLIMMET_TEST_PROGRAMS "" CACHE STRING "Build only these test programs (empty: all)")

# In the release build the test programs' own sources compile without
# optimisation: at -O1 they were three fifths of that build's compile time. The code they test
# keeps the release flags, and since a program links the objects of the game's libraries before
# its own, a function that both emit (an inline function, a template) runs the game's copy.
add_library(glimmet_test_flags INTERFACE)
target_compile_options(glimmet_test_flags INTERFACE $<$<CONFIG:Release>:-O0>)
# The tools' and the fuzz replays' own sources compile at -O1 in the release build, for the same
# reason; -O1, not -O0, keeps the optimiser's macros of the precompiled header they share with
# the game's libraries.
add_library(glimmet_tool_flags INTERFACE)
target_compile_options(glimmet_tool_flags INTERFACE $<$<CONFIG:Release>:-O1>)

function(glimmet_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;GROUP" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/test_environment.cpp)
    glimmet_link_modules(${name} ${ARG_LIBS})
    target_link_libraries(${name} PRIVATE glimmet_warnings glimmet_test_flags GTest::gtest_main GTest::gmock)
    target_compile_definitions(${name} PRIVATE GLIMMET_TEST_CONTENT_DIR="${GLIMMET_CONTENT_DIR}")
    if(GLIMMET_TEST_PROGRAMS AND NOT name IN_LIST GLIMMET_TEST_PROGRAMS)
        set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
        return()
    endif()
    set(environment "GLIMMET_CONTENT_DIR=${GLIMMET_CONTENT_DIR}")
    set(filter "*")
    if(ARG_GROUP)
        list(POP_FRONT ARG_GROUP suite)
        set(filter "-${suite}.*")
        foreach(value IN LISTS ARG_GROUP)
            add_test(NAME "${suite}/${value}" COMMAND ${name} "--gtest_filter=${suite}.*/${value}")
            # A renamed suite or value must not pass by running nothing.
            set_tests_properties("${suite}/${value}" PROPERTIES
                ENVIRONMENT "${environment}" TIMEOUT 300
                FAIL_REGULAR_EXPRESSION "\\] 0 tests from")
        endforeach()
    endif()
    # Test names are GoogleTest's own (parameterised cases carry their name generator's suffix),
    # never a dump of the parameter's bytes.
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES TEST_FILTER "${filter}"
        PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
endfunction()

# glimmet_add_bench(NAME SOURCES ... LIBS ...): a Google Benchmark program (not part of CTest).
function(glimmet_add_bench name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(NOT benchmark_FOUND)
        return()
    endif()
    add_executable(${name} ${ARG_SOURCES})
    glimmet_link_modules(${name} ${ARG_LIBS})
    target_link_libraries(${name} PRIVATE glimmet_warnings benchmark::benchmark)
    target_compile_definitions(${name} PRIVATE GLIMMET_TEST_CONTENT_DIR="${GLIMMET_CONTENT_DIR}")
endfunction()
