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

# Registers every tst_*.cpp of the calling folder as its own test.
function(kelvora_add_test_folder)
    cmake_parse_arguments(F "GL" "" "LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
    foreach(src IN LISTS sources)
        get_filename_component(name "${src}" NAME_WE)
        if(F_GL)
            kelvora_add_qt_test(NAME ${name} SOURCES ${src} LIBS ${F_LIBS} GL)
        else()
            kelvora_add_qt_test(NAME ${name} SOURCES ${src} LIBS ${F_LIBS})
        endif()
    endforeach()
endfunction()
