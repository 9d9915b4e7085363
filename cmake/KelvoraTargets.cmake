# Helpers that keep the per-folder CMake files short: every test is one
# tst_*.cpp file and registers itself from the folder it lives in.

# kelvora_add_qt_test(NAME <name> SOURCES <files...> LIBS <targets...> [GL] [TIMEOUT <s>])
# GL tests need a real (Xvfb) display; the others run on Qt's offscreen platform.
function(kelvora_add_qt_test)
    cmake_parse_arguments(T "GL" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} Qt6::Test kelvora_test_support)
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    # Under the sanitizers every line runs several times slower.
    if(KELVORA_SANITIZE)
        math(EXPR T_TIMEOUT "${T_TIMEOUT} * 5")
    endif()
    set(env
        "ALSOFT_DRIVERS=null"
        "KELVORA_COUNTRY_LOOKUP_URL="
        "QT_QPA_FONTDIR=/usr/share/fonts"
        "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime"
        "KELVORA_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    if(T_GL)
        list(APPEND env "QT_QPA_PLATFORM=xcb" "LIBGL_ALWAYS_SOFTWARE=1")
        set_tests_properties(${T_NAME} PROPERTIES LABELS gl)
    else()
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT})
endfunction()

# The tests of a folder share one precompiled header (tests/support/TestPrecompiled.h): the first
# test builds it and the others reuse it, which needs the same compile flags, so one folder's tests
# link the same libraries. Off, each test parses its headers itself (to check its own includes).
option(KELVORA_TEST_PCH "Precompile the tests' common headers once per test folder" ON)

# Registers every tst_*.cpp of the calling folder as its own test.
function(kelvora_add_test_folder)
    cmake_parse_arguments(F "GL" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
    set(pch_owner "")
    foreach(src IN LISTS sources)
        get_filename_component(name "${src}" NAME_WE)
        if(F_GL)
            kelvora_add_qt_test(NAME ${name} SOURCES ${src} LIBS ${F_LIBS} GL)
        else()
            kelvora_add_qt_test(NAME ${name} SOURCES ${src} LIBS ${F_LIBS})
        endif()
        if(NOT KELVORA_TEST_PCH)
            continue()
        endif()
        if(pch_owner)
            target_precompile_headers(${name} REUSE_FROM ${pch_owner})
        else()
            target_precompile_headers(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support/TestPrecompiled.h")
            set(pch_owner ${name})
        endif()
        # The moc file of a test is included by the test itself; the generated one is empty.
        set_source_files_properties("${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/mocs_compilation.cpp"
            PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endforeach()
endfunction()

# The layers are enforced by include roots: a library exports a folder of its own under the build
# tree that holds only links to its own sources, never the whole src/ folder. So
# `#include "arena/ArenaGame.h"` is found by a target that links the arena library and by no other.
# A quoted include is also looked up beside the including file, which never reaches another layer's
# folder by the same spelling.

# kelvora_export_folders(<target> <entry>...): exports each folder or file, named relative to src/
# ("network", "engine/os/Log.h") or as an absolute path with its include spelling after "="
# (".../tests/peer=peer").
function(kelvora_export_folders target)
    set(root "${CMAKE_BINARY_DIR}/include/${target}")
    foreach(entry IN LISTS ARGN)
        if(entry MATCHES "^(.*)=(.*)$")
            set(source "${CMAKE_MATCH_1}")
            set(spelling "${CMAKE_MATCH_2}")
        else()
            set(source "${PROJECT_SOURCE_DIR}/src/${entry}")
            set(spelling "${entry}")
        endif()
        set(link "${root}/${spelling}")
        get_filename_component(parent "${link}" DIRECTORY)
        file(MAKE_DIRECTORY "${parent}")
        if(IS_SYMLINK "${link}")
            file(READ_SYMLINK "${link}" current)
            if(current STREQUAL source)
                continue()
            endif()
            file(REMOVE "${link}")
        endif()
        file(CREATE_LINK "${source}" "${link}" SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC "${root}")
endfunction()

# kelvora_add_layer(NAME <target> FOLDER <folder under src> [EXCLUDE <regex>] LINKS <targets...>)
# One static library of every source under the folder, exporting that folder alone.
function(kelvora_add_layer)
    cmake_parse_arguments(L "" "NAME;FOLDER;EXCLUDE" "LINKS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${PROJECT_SOURCE_DIR}/src/${L_FOLDER}/*.cpp" "${PROJECT_SOURCE_DIR}/src/${L_FOLDER}/*.h")
    if(L_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${L_EXCLUDE}")
    endif()
    add_library(${L_NAME} STATIC ${sources})
    kelvora_export_folders(${L_NAME} ${L_FOLDER})
    target_link_libraries(${L_NAME} PUBLIC ${L_LINKS})
endfunction()
