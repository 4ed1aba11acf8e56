# Precompiled JUCE headers for every target that links JUCE, built once per
# build by two donors: a library's sources are compiled position-independent
# (-fPIC), an executable's as a position-independent executable (-fPIE), and
# the compilers accept a precompiled header only under the setting it was
# made with. The JUCE module sources themselves, the plug-in wrappers (whose
# definitions change what JUCE's headers declare) and the fuzz targets
# (instrumented otherwise) keep plain includes.

option(BRELANZA_PRECOMPILE_JUCE "Precompile the JUCE headers for the targets that use them" ON)

# brelanza_links_juce(<target> <result var>): whether the target reaches
# brelanza_juce through its link libraries.
function(brelanza_links_juce target result)
    set(pending ${target})
    set(seen)
    set(found FALSE)
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        if(current STREQUAL "brelanza_juce")
            set(found TRUE)
            break()
        endif()
        get_target_property(imported ${current} IMPORTED)
        if(imported)
            continue()
        endif()
        get_target_property(type ${current} TYPE)
        set(links)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        foreach(link ${links})
            # Plain target names only; generator expressions and flags never name brelanza_juce here.
            if(NOT link MATCHES "[$<>:]" OR link MATCHES "^[A-Za-z0-9_]+::[A-Za-z0-9_]+$")
                list(APPEND pending ${link})
            endif()
        endforeach()
    endwhile()
    set(${result} ${found} PARENT_SCOPE)
endfunction()

function(brelanza_collect_targets dir result)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(sub ${subdirs})
        brelanza_collect_targets("${sub}" more)
        list(APPEND targets ${more})
    endforeach()
    set(${result} ${targets} PARENT_SCOPE)
endfunction()

function(brelanza_precompile_juce_headers)
    if(NOT BRELANZA_PRECOMPILE_JUCE OR NOT TARGET brelanza_juce)
        return()
    endif()
    set(header "${PROJECT_SOURCE_DIR}/cmake/pch/JuceHeaders.h")
    set(options ${BRELANZA_WARNINGS})
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # Without its build time in the header, the compiler cache can reuse it.
        list(APPEND options -Xclang -fno-pch-timestamp)
    endif()

    # Object libraries, so nothing links them: the executables' donor is
    # compiled as executables are.
    add_library(brelanza_juce_pch_library OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch/Donor.cpp")
    add_library(brelanza_juce_pch_executable OBJECT "${PROJECT_SOURCE_DIR}/cmake/pch/Donor.cpp")
    set_target_properties(brelanza_juce_pch_executable PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(brelanza_juce_pch_executable PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    foreach(donor brelanza_juce_pch_library brelanza_juce_pch_executable)
        # JUCE's headers and configuration without its library, so the headers
        # are precompiled while the modules themselves still compile.
        target_include_directories(${donor} SYSTEM PRIVATE
            $<TARGET_PROPERTY:brelanza_juce,INTERFACE_INCLUDE_DIRECTORIES>)
        target_compile_definitions(${donor} PRIVATE
            $<TARGET_PROPERTY:brelanza_juce,INTERFACE_COMPILE_DEFINITIONS>)
        target_compile_options(${donor} PRIVATE ${options})
        target_precompile_headers(${donor} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endforeach()

    brelanza_collect_targets("${PROJECT_SOURCE_DIR}" targets)
    foreach(target ${targets})
        if(target MATCHES "^(brelanza_juce|brelanza_juce_pch_.*|BrelanzaTollanOD.*|.*_fuzz)$")
            continue()
        endif()
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
            set(donor brelanza_juce_pch_executable)
        elseif(type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
            set(donor brelanza_juce_pch_library)
        else()
            continue()
        endif()
        brelanza_links_juce(${target} uses_juce)
        if(uses_juce)
            target_precompile_headers(${target} REUSE_FROM ${donor})
            if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
                target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
            endif()
        endif()
    endforeach()
endfunction()
