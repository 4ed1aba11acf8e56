# Helpers that keep each subsystem's CMakeLists to a few lines: sources are
# picked up by glob, so adding a class means adding its files only.

set(BRELANZA_WARNINGS -Wall -Wextra -Wno-unused-parameter)

# brelanza_add_library(<target> [DEPS <targets>...])
# A static library of every .cpp below the calling folder (recursively),
# excluding folders listed in EXCLUDE_DIRS.
function(brelanza_add_library target)
    cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE_DIRS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    foreach(ex ${ARG_EXCLUDE_DIRS})
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ex}/")
    endforeach()
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
        target_compile_options(${target} PRIVATE ${BRELANZA_WARNINGS})
        target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
    else()
        # Header-only so far.
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
        target_link_libraries(${target} INTERFACE ${ARG_DEPS} Threads::Threads)
    endif()
endfunction()

# Tests that need a display run on one of their own when Xvfb is there.
find_program(BRELANZA_XVFB Xvfb)

# brelanza_add_test(<target> [DISPLAY_LOCK] [DEPS <targets>...] [EXCLUDE_DIRS <folders>...])
# One GoogleTest executable of every .cpp below the calling folder, leaving out
# folders that build their own test executable. Its tests carry the label
# <target>, so a stage can run chosen suites (ctest -L). DISPLAY_LOCK: its tests
# open windows; each runs on a virtual display of its own (scripts/own-display.sh),
# or, without Xvfb, they take turns on the one display there is.

function(brelanza_add_test target)
    cmake_parse_arguments(ARG "DISPLAY_LOCK" "" "DEPS;EXCLUDE_DIRS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    foreach(ex ${ARG_EXCLUDE_DIRS})
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ex}/")
    endforeach()
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}" "${PROJECT_SOURCE_DIR}/tests")
    target_compile_options(${target} PRIVATE ${BRELANZA_WARNINGS})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    # Tests read their fixtures from tests/data and leave pictures for review
    # in the build's test-artefacts folder.
    set(lock)
    if(ARG_DISPLAY_LOCK)
        if(BRELANZA_XVFB)
            # Each test gets a virtual display of its own, so they run side by side.
            set_target_properties(${target} PROPERTIES
                CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/scripts/own-display.sh")
        else()
            # Their windows share one display and one mouse pointer, so they take turns.
            set(lock RESOURCE_LOCK x11-display)
        endif()
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
        PROPERTIES
            ENVIRONMENT_MODIFICATION "BRELANZA_TEST_ARTEFACTS=set:${PROJECT_BINARY_DIR}/test-artefacts"
            LABELS ${target}
            ${lock})
endfunction()

# brelanza_add_bench(<target> [DEPS <targets>...] [EXCLUDE <subfolder>])
# One Google Benchmark executable of every .cpp below the calling folder,
# except those below EXCLUDE (a benchmark of its own there).
function(brelanza_add_bench target)
    cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${ARG_EXCLUDE}/")
    endif()
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources})
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()

# brelanza_file_uses(<result var> <file> <pattern> <headers>...): whether the
# file's text matches the pattern or includes one of the named headers.
function(brelanza_file_uses result file pattern)
    file(READ "${file}" text)
    set(uses FALSE)
    if(text MATCHES "${pattern}")
        set(uses TRUE)
    endif()
    foreach(header ${ARGN})
        if(text MATCHES "#include \"([^\"]*/)?${header}\"")
            set(uses TRUE)
        endif()
    endforeach()
    set(${result} ${uses} PARENT_SCOPE)
endfunction()

# brelanza_path_definitions(<target> <name> <value> [<name> <value>...])
# Defines each name as the quoted value (a path into this build; generator
# expressions allowed) in those of the target's sources that use it, directly
# or through a header of the tests, benchmarks or the target's folder that
# does. Such paths differ between checkouts; kept out of the other sources,
# they leave those objects the same wherever the tree is built, so the
# compiler cache reuses them.
function(brelanza_path_definitions target)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    file(GLOB_RECURSE headers "${source_dir}/*.h" "${PROJECT_SOURCE_DIR}/tests/*.h" "${PROJECT_SOURCE_DIR}/bench/*.h")
    list(REMOVE_DUPLICATES headers)
    set(pairs ${ARGN})
    while(pairs)
        list(POP_FRONT pairs name value)
        set(pattern "(^|[^A-Za-z0-9_])${name}([^A-Za-z0-9_]|$)")
        # Headers that use the name, then those that include one of them.
        set(users)
        set(pending ${headers})
        set(changed TRUE)
        while(changed)
            set(changed FALSE)
            foreach(header ${pending})
                brelanza_file_uses(uses "${header}" "${pattern}" ${users})
                if(uses)
                    get_filename_component(file_name "${header}" NAME)
                    list(APPEND users "${file_name}")
                    list(REMOVE_ITEM pending "${header}")
                    set(changed TRUE)
                endif()
            endforeach()
        endwhile()
        foreach(source ${sources})
            if(NOT IS_ABSOLUTE "${source}")
                set(source "${source_dir}/${source}")
            endif()
            if(NOT source MATCHES "\\.cpp$" OR NOT EXISTS "${source}")
                continue()
            endif()
            brelanza_file_uses(uses "${source}" "${pattern}" ${users})
            if(uses)
                set_property(SOURCE "${source}" TARGET_DIRECTORY ${target} APPEND PROPERTY
                    COMPILE_DEFINITIONS "${name}=\"${value}\"")
            endif()
        endforeach()
    endwhile()
endfunction()
