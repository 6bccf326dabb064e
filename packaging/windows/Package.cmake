# The Windows release package: cmake --install of this build, stripped of the static runtime's
# debug sections, zipped by the target windows-package. The DLL and moxprint.exe sit at the top, beside a usage text and the licence;
# include/ holds the header, lib/ the import libraries for MinGW and for Microsoft's linker and
# the .def they are made from.
set(CMAKE_INSTALL_BINDIR .)
set(CMAKE_INSTALL_LIBDIR lib)
set(CMAKE_INSTALL_INCLUDEDIR include)

# Microsoft's linker reads import libraries in its own short format. -k keeps each caller's
# Name@N but binds it to the DLL's undecorated export Name.
find_program(MOX_LLVM_DLLTOOL NAMES llvm-dlltool REQUIRED)
set(MOX_STDCALL_DEF ${PROJECT_BINARY_DIR}/MoxPrinterDll.stdcall.def)
set(MOX_MSVC_IMPORT_LIBRARY ${PROJECT_BINARY_DIR}/MoxPrinterDll.lib)
add_custom_command(OUTPUT ${MOX_MSVC_IMPORT_LIBRARY}
    COMMAND ${MOX_LLVM_DLLTOOL} -m i386 -k -d ${MOX_STDCALL_DEF} -l ${MOX_MSVC_IMPORT_LIBRARY}
    DEPENDS MoxPrinterDll
    COMMENT "Making the import library for Microsoft's linker, MoxPrinterDll.lib"
    VERBATIM)

install(TARGETS MoxPrinterDll MoxReceipt RUNTIME DESTINATION . ARCHIVE DESTINATION lib)
install(FILES ${PROJECT_SOURCE_DIR}/include/MoxPrinterDll.h
              ${PROJECT_SOURCE_DIR}/include/MoxReceipt.h DESTINATION include)
install(FILES ${PROJECT_BINARY_DIR}/MoxReceipt.stdcall.def DESTINATION lib RENAME MoxReceipt.def)
install(FILES ${MOX_MSVC_IMPORT_LIBRARY} DESTINATION lib)
install(FILES ${MOX_STDCALL_DEF} DESTINATION lib RENAME MoxPrinterDll.def)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
# The statically linked libqrencode, zint and civetweb (cmake/Libraries.cmake): their licences,
# where they came from, libqrencode's source (its LGPL asks for it) and how to relink.
set(MOX_THIRD_PARTY_NOTE ${PROJECT_SOURCE_DIR}/packaging/windows/THIRD-PARTY.txt)
file(GLOB MOX_THIRD_PARTY_LICENCES ${PROJECT_SOURCE_DIR}/packaging/windows/licenses/*.txt)
install(FILES ${MOX_THIRD_PARTY_NOTE} DESTINATION .)
install(FILES ${MOX_THIRD_PARTY_LICENCES} DESTINATION third-party/licenses)
foreach(part SOURCES.txt share/source)
    if(EXISTS ${mox_windows_libraries}/${part})
        if(IS_DIRECTORY ${mox_windows_libraries}/${part})
            install(DIRECTORY ${mox_windows_libraries}/${part}/ DESTINATION third-party/source)
        else()
            install(FILES ${mox_windows_libraries}/${part} DESTINATION third-party)
        endif()
    endif()
endforeach()
install(FILES ${mox_civetweb}/SOURCES.txt DESTINATION third-party RENAME SOURCES-civetweb.txt)

# The bindings' sources and examples, in bindings\ beside the DLL.
include(${PROJECT_SOURCE_DIR}/packaging/Bindings.cmake)
mox_install_bindings(bindings)

set(MOX_WINDOWS_PACKAGE_NAME MoxPrinterDll-${PROJECT_VERSION}-win32)
set(MOX_WINDOWS_PACKAGE ${PROJECT_BINARY_DIR}/${MOX_WINDOWS_PACKAGE_NAME}.zip)
set(stage ${PROJECT_BINARY_DIR}/windows-package)
add_custom_command(OUTPUT ${MOX_WINDOWS_PACKAGE}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR} --strip
            --prefix ${stage}/${MOX_WINDOWS_PACKAGE_NAME}
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
            ${CMAKE_COMMAND} -E tar cf ${MOX_WINDOWS_PACKAGE} --format=zip ${MOX_WINDOWS_PACKAGE_NAME}
    DEPENDS MoxPrinterDll MoxReceipt $<TARGET_NAME_IF_EXISTS:moxprint> ${MOX_MSVC_IMPORT_LIBRARY}
            ${PROJECT_SOURCE_DIR}/include/MoxPrinterDll.h ${PROJECT_SOURCE_DIR}/include/MoxReceipt.h
            ${PROJECT_SOURCE_DIR}/LICENSE
            ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
            ${MOX_THIRD_PARTY_NOTE} ${MOX_THIRD_PARTY_LICENCES}
            ${MOX_BINDINGS_FILES}
    COMMENT "Making the Windows package ${MOX_WINDOWS_PACKAGE_NAME}.zip"
    VERBATIM)
add_custom_target(windows-package ALL DEPENDS ${MOX_WINDOWS_PACKAGE})
