# Precompiled headers. Most of a source file's compile time here went into parsing the same
# third-party headers (nlohmann json, GLM, GoogleTest and GoogleMock, the standard library);
# they are parsed once per build into one precompiled header (two: the tests get a second one
# with GoogleTest), and every target of the project reuses it.
#
# Only header-only third-party headers go in: one of ours would rebuild the whole tree at each
# edit, and Bullet's would give every program references to a library most do not link. A
# target whose flags make the header unusable (GCC's -Winvalid-pch) fails the -Werror builds,
# so a mismatch shows at once instead of costing time silently.
option(GLIMMET_PCH "Precompile the heavy third-party headers" ON)

set(GLIMMET_PCH_HEADERS
    <algorithm> <array> <cmath> <cstdint> <filesystem> <fstream> <functional> <map> <memory>
    <optional> <set> <sstream> <string> <string_view> <unordered_map> <utility> <vector>
    <nlohmann/json.hpp> <glm/glm.hpp> <glm/gtc/matrix_transform.hpp> <glm/gtc/quaternion.hpp>)
set(GLIMMET_TEST_PCH_HEADERS ${GLIMMET_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)

if(GLIMMET_PCH)
    # The pkg-config flags of libmpv and libnotify (through GLib) add -pthread, which a
    # precompiled header must match (GCC sees the _REENTRANT it defines, Clang the option
    # itself); it changes nothing else in a compile, so every target has it.
    add_compile_options(-pthread)
    file(WRITE "${CMAKE_BINARY_DIR}/pch/empty.cpp" "")
    add_library(glimmet_pch OBJECT "${CMAKE_BINARY_DIR}/pch/empty.cpp")
    target_precompile_headers(glimmet_pch PRIVATE ${GLIMMET_PCH_HEADERS})
    add_library(glimmet_test_pch OBJECT "${CMAKE_BINARY_DIR}/pch/empty.cpp")
    target_precompile_headers(glimmet_test_pch PRIVATE ${GLIMMET_TEST_PCH_HEADERS})
    foreach(pch IN ITEMS glimmet_pch glimmet_test_pch)
        target_link_libraries(${pch} PRIVATE glimmet_warnings)
    endforeach()
    # GoogleTest's definitions and the test programs' flags, as the tests that reuse it have them.
    target_link_libraries(glimmet_test_pch PRIVATE glimmet_test_flags GTest::gtest GTest::gmock)
endif()

# glimmet_use_pch(): every C++ target defined so far under the source tree reuses the
# precompiled header: the one with GoogleTest when it links GoogleTest, the other one
# otherwise. Called once, after the last add_subdirectory, so that targets added anywhere
# (modules, tests, tools, benchmarks) get it without asking.
function(glimmet_use_pch)
    if(NOT GLIMMET_PCH)
        return()
    endif()
    set(dirs "${PROJECT_SOURCE_DIR}")
    set(targets "")
    while(dirs)
        list(POP_FRONT dirs dir)
        get_property(children DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
        get_property(defined DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
        list(APPEND dirs ${children})
        list(APPEND targets ${defined})
    endwhile()
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(target MATCHES "^glimmet_(test_)?pch$"
           OR NOT type MATCHES "^(EXECUTABLE|OBJECT_LIBRARY|STATIC_LIBRARY|SHARED_LIBRARY)$")
            continue()
        endif()
        get_target_property(libs ${target} LINK_LIBRARIES)
        if(libs MATCHES "GTest::")
            target_precompile_headers(${target} REUSE_FROM glimmet_test_pch)
        else()
            target_precompile_headers(${target} REUSE_FROM glimmet_pch)
        endif()
    endforeach()
endfunction()
