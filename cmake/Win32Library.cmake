# The 32-bit Windows DLL: the library's logic with the Win32 backend. The .def file names the
# exports undecorated, as callers that resolve them by name expect; the linker's stdcall fix-up
# binds each name to its __stdcall function Name@N.

set(MOX_DEF_FILE ${PROJECT_SOURCE_DIR}/MoxPrinterDll.def)
mox_export_names_from_def(${MOX_DEF_FILE} MOX_EXPORT_NAMES)
set(MOX_EXPORT_NAMES_FILE ${PROJECT_BINARY_DIR}/MoxPrinterDll.exports)
list(JOIN MOX_EXPORT_NAMES "\n" names_text)
file(CONFIGURE OUTPUT ${MOX_EXPORT_NAMES_FILE} CONTENT "${names_text}\n")

add_library(mox_win32_platform OBJECT
    core/platform/win32/LibraryEntry.cpp
    core/platform/win32/Win32DeviceSetup.cpp
    core/platform/win32/Win32Platform.cpp
    core/platform/win32/Win32Sockets.cpp
)
target_include_directories(mox_win32_platform PRIVATE ${PROJECT_SOURCE_DIR})

# The version resource that Windows shows in the DLL's file properties.
enable_language(RC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/MoxPrinterDll.rc.in
               ${PROJECT_BINARY_DIR}/MoxPrinterDll.rc @ONLY)

add_library(MoxPrinterDll SHARED
    $<TARGET_OBJECTS:mox_logic>
    $<TARGET_OBJECTS:mox_win32_platform>
    ${MOX_DEF_FILE}
    ${PROJECT_BINARY_DIR}/MoxPrinterDll.rc
)
add_library(MoxPrinterDll::MoxPrinterDll ALIAS MoxPrinterDll)
target_include_directories(MoxPrinterDll PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
target_link_options(MoxPrinterDll PRIVATE -Wl,--enable-stdcall-fixup -Wl,--no-undefined)
# WinSock 1.1: the DLL imports WSOCK32.dll, which every Windows has, and not WS2_32.dll.
target_link_libraries(MoxPrinterDll PRIVATE wsock32)
# Device-interface enumeration for USB printers.
target_link_libraries(MoxPrinterDll PRIVATE setupapi)
set_target_properties(MoxPrinterDll PROPERTIES
    PREFIX ""
    RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
    ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
add_custom_command(TARGET MoxPrinterDll POST_BUILD
    COMMAND ${CMAKE_COMMAND}
        -DNAMES_FILE=${MOX_EXPORT_NAMES_FILE}
        -DDLL=$<TARGET_FILE:MoxPrinterDll>
        -DDLL_NAME=$<TARGET_FILE_NAME:MoxPrinterDll>
        -DNM=${CMAKE_NM}
        -DDLLTOOL=${CMAKE_DLLTOOL}
        -DDEF_OUT=${PROJECT_BINARY_DIR}/MoxPrinterDll.stdcall.def
        -DLIB_OUT=$<TARGET_LINKER_FILE:MoxPrinterDll>
        -P ${PROJECT_SOURCE_DIR}/cmake/Win32ImportLibrary.cmake
    VERBATIM)

if(MOX_BUILD_TESTS)
    add_subdirectory(tests/wine)
    add_subdirectory(tests/conformance)
    # The language bindings against the built DLL.
    add_subdirectory(tests/bindings)
endif()
