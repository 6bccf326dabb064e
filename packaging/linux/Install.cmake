# cmake --install: the headers, the libraries with their version links, moxprint (tools/) and its
# spooler backend (tools/cups, in lib/cups/backend), a CMake package, pkg-config files and the
# udev rule for USB printers, under the usual folders of the prefix. cpack -G DEB makes four
# Debian packages of the same files (Packages.cmake), with the libraries in the multiarch folder.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Each install() names the package it belongs to; the library folder's files are installed once
# for cmake --install (component unpackaged) and once for the packages (excluded from a plain
# install), unless the two folders are one, as when configured with the prefix /usr.
set(MOX_PRINTER_LIBRARY_COMPONENT printer_library)
set(MOX_RECEIPT_LIBRARY_COMPONENT receipt_library)
set(MOX_DEVELOPMENT_COMPONENT development)
set(MOX_TOOL_COMPONENT moxprint)
if(CMAKE_LIBRARY_ARCHITECTURE)
    set(MOX_PACKAGE_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE})
else()
    set(MOX_PACKAGE_LIBDIR ${CMAKE_INSTALL_LIBDIR})
endif()

# The pkg-config file names the prefix it is installed under, which is known only when installing
# (cmake --install --prefix, or /usr inside cpack): everything else is filled in now.
function(mox_install_pkg_config_file pc_name libdir component)
    set(MOX_PC_PREFIX @MOX_PC_PREFIX@)
    set(MOX_PC_LIBDIR ${libdir})
    set(MOX_PC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
    set(pc_dir ${PROJECT_BINARY_DIR}/pkgconfig/${libdir})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/${pc_name}.pc.in ${pc_dir}/${pc_name}.pc.in
                   @ONLY)
    install(CODE "
        set(MOX_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
        configure_file(\"${pc_dir}/${pc_name}.pc.in\" \"${pc_dir}/${pc_name}.pc\" @ONLY)
        file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${libdir}/pkgconfig\"
             TYPE FILE FILES \"${pc_dir}/${pc_name}.pc\")
    " COMPONENT ${component} ${ARGN})
endfunction()

# mox_install_library_folder(LIBDIR EXPORT_SET RUNTIME_COMPONENTS DEV_COMPONENT [EXCLUDE_FROM_ALL]):
# the two libraries, their links, the CMake package and the pkg-config files under LIBDIR.
# find_package(MoxPrinterDll) gives MoxPrinterDll::MoxPrinterDll and MoxPrinterDll::MoxReceipt;
# the libraries' own dependencies stay private to them, so the package needs nothing else.
function(mox_install_library_folder libdir export_set runtime_components dev_component)
    set(targets MoxPrinterDll MoxReceipt)
    foreach(target component IN ZIP_LISTS targets runtime_components)
        install(TARGETS ${target} EXPORT ${export_set}
                LIBRARY DESTINATION ${libdir} COMPONENT ${component}
                        NAMELINK_COMPONENT ${dev_component} ${ARGN}
                INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
    endforeach()
    set(cmake_dir ${libdir}/cmake/MoxPrinterDll)
    install(EXPORT ${export_set} NAMESPACE MoxPrinterDll:: FILE MoxPrinterDllConfig.cmake
            DESTINATION ${cmake_dir} COMPONENT ${dev_component} ${ARGN})
    install(FILES ${PROJECT_BINARY_DIR}/MoxPrinterDllConfigVersion.cmake DESTINATION ${cmake_dir}
            COMPONENT ${dev_component} ${ARGN})
    foreach(pc_name MoxPrinterDll MoxReceipt)
        mox_install_pkg_config_file(${pc_name} ${libdir} ${dev_component} ${ARGN})
    endforeach()
endfunction()

write_basic_package_version_file(${PROJECT_BINARY_DIR}/MoxPrinterDllConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
set(mox_runtime_components ${MOX_PRINTER_LIBRARY_COMPONENT} ${MOX_RECEIPT_LIBRARY_COMPONENT})
if(MOX_PACKAGE_LIBDIR STREQUAL CMAKE_INSTALL_LIBDIR)
    mox_install_library_folder(${CMAKE_INSTALL_LIBDIR} MoxPrinterDllTargets
                               "${mox_runtime_components}" ${MOX_DEVELOPMENT_COMPONENT})
else()
    mox_install_library_folder(${CMAKE_INSTALL_LIBDIR} MoxPrinterDllTargets
                               "unpackaged;unpackaged" unpackaged)
    mox_install_library_folder(${MOX_PACKAGE_LIBDIR} MoxPrinterDllPackageTargets
                               "${mox_runtime_components}" ${MOX_DEVELOPMENT_COMPONENT}
                               EXCLUDE_FROM_ALL)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/include/MoxPrinterDll.h
              ${PROJECT_SOURCE_DIR}/include/MoxReceipt.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT ${MOX_DEVELOPMENT_COMPONENT})

# udev reads rules from lib/udev/rules.d under /usr and /usr/local.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/60-moxprinterdll-usb-printers.rules
        DESTINATION lib/udev/rules.d COMPONENT ${MOX_PRINTER_LIBRARY_COMPONENT})

# The guides, and the bindings' sources with their examples, with moxprint.
set(MOX_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/moxprint)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${MOX_DOC_DIR}
        COMPONENT ${MOX_TOOL_COMPONENT})
install(FILES ${PROJECT_SOURCE_DIR}/tools/moxprint/README.md DESTINATION ${MOX_DOC_DIR}
        RENAME moxprint.md COMPONENT ${MOX_TOOL_COMPONENT})
include(${PROJECT_SOURCE_DIR}/packaging/Bindings.cmake)
mox_install_bindings(${MOX_DOC_DIR}/bindings COMPONENT ${MOX_TOOL_COMPONENT})

include(${CMAKE_CURRENT_LIST_DIR}/Packages.cmake)
