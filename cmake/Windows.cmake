# The Windows build of Tessarin, cross-compiled with mingw-w64 by scripts/windows.sh
# against the libraries it builds into a prefix of their own.
#
# Included before the libraries are looked up; tessarin_windows_programs() runs
# once the programs are defined.

# pkg-config reads only the Windows prefix: the build machine's own .pc files
# describe Linux libraries. The prefix is the find root the toolchain file names.
foreach(root IN LISTS CMAKE_FIND_ROOT_PATH)
    if(EXISTS "${root}/lib/pkgconfig/sqlcipher.pc")
        set(ENV{PKG_CONFIG_LIBDIR} "${root}/lib/pkgconfig")
        set(ENV{PKG_CONFIG_PATH} "")
        set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
        set(TESSARIN_WINDOWS_PREFIX "${root}")
        break()
    endif()
endforeach()
if(NOT TESSARIN_WINDOWS_PREFIX)
    message(FATAL_ERROR "No Windows prefix with sqlcipher.pc among CMAKE_FIND_ROOT_PATH (${CMAKE_FIND_ROOT_PATH}); "
                        "configure with the toolchain file scripts/windows.sh --print-prefix names")
endif()

# OpenSSL is linked statically, in SQLCipher's DLL and in the programs.
set(OPENSSL_USE_STATIC_LIBS TRUE)

# The icon, drawn at every size Windows asks for.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TESSARIN_ICON "${CMAKE_BINARY_DIR}/tessarin.ico")
add_custom_command(OUTPUT "${TESSARIN_ICON}"
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/installer/make-icon.py" "${TESSARIN_ICON}"
    DEPENDS "${PROJECT_SOURCE_DIR}/installer/make-icon.py"
    COMMENT "Drawing tessarin.ico")
add_custom_target(tessarin_icon DEPENDS "${TESSARIN_ICON}")

if(DEFINED PROJECT_VERSION_PATCH AND NOT PROJECT_VERSION_PATCH STREQUAL "")
    set(TESSARIN_VERSION_PATCH ${PROJECT_VERSION_PATCH})
else()
    set(TESSARIN_VERSION_PATCH 0)
endif()

# tessarin_windows_resources(TARGET DESCRIPTION): the icon and the version
# information the file's properties show. An object library of its own keeps
# the compilers' warning options away from the resource compiler.
function(tessarin_windows_resources target description)
    set(TESSARIN_RC_NAME ${target})
    set(TESSARIN_RC_FILENAME ${target}.exe)
    set(TESSARIN_RC_DESCRIPTION "${description}")
    set(rc "${CMAKE_BINARY_DIR}/${target}.rc")
    configure_file("${PROJECT_SOURCE_DIR}/installer/tessarin.rc.in" "${rc}" @ONLY)
    add_library(${target}_resources OBJECT "${rc}")
    set_source_files_properties("${rc}" PROPERTIES OBJECT_DEPENDS "${TESSARIN_ICON}")
    add_dependencies(${target}_resources tessarin_icon)
    target_link_libraries(${target} PRIVATE ${target}_resources)
endfunction()

function(tessarin_windows_programs)
    # The desktop program opens no console window; tessarin-cli is a console program.
    set_target_properties(tessarin PROPERTIES WIN32_EXECUTABLE ON)
    tessarin_windows_resources(tessarin "Tessarin 成绩统计分析")
    tessarin_windows_resources(tessarin-cli "Tessarin 成绩统计分析（命令行）")

    # A static libcrypto needs the Windows libraries it calls.
    target_link_libraries(tessarin_core PUBLIC ws2_32 crypt32 user32 advapi32)
    # Every program takes in the order of its threads' thread_local destructors
    # (src/platform/ThreadEnd.h), though nothing calls into that file.
    target_link_options(tessarin_core INTERFACE "LINKER:--undefined=tessarin_thread_end_anchor")

    # The program folder: scripts/windows.sh installs into it, then adds the DLLs,
    # the Qt plugins and the licence texts.
    install(TARGETS tessarin tessarin-cli RUNTIME DESTINATION .)
    install(FILES "${CMAKE_BINARY_DIR}/help.html" DESTINATION .)
    file(GLOB pictures CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/docs/help/*.png")
    install(FILES ${pictures} DESTINATION .)
    install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION .)
    # The font of the reports and pictures, under Apache-2.0 (its Debian
    # copyright file names the choice of Apache-2.0 or GPL-3+ with the font exception).
    install(FILES "${TESSARIN_REPORT_FONT}" DESTINATION fonts RENAME wqy-microhei.ttc)
    install(FILES /usr/share/doc/fonts-wqy-microhei/copyright DESTINATION licenses/wqy-microhei)
    install(FILES /usr/share/common-licenses/Apache-2.0 DESTINATION licenses/wqy-microhei RENAME LICENSE-Apache-2.0)
endfunction()
