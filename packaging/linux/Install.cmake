# cmake --install: the header, the library with its version links, moxprint (tools/) and its
# spooler backend (tools/cups, in lib/cups/backend), a CMake package, a pkg-config file and the
# udev rule for USB printers, under the usual folders of the prefix. cpack -G DEB makes a Debian package of the same files.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(MOX_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/MoxPrinterDll)

install(TARGETS MoxPrinterDll MoxReceipt EXPORT MoxPrinterDllTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/include/MoxPrinterDll.h
              ${PROJECT_SOURCE_DIR}/include/MoxReceipt.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# find_package(MoxPrinterDll) gives MoxPrinterDll::MoxPrinterDll and MoxPrinterDll::MoxReceipt.
# The libraries' own dependencies stay private to them, so the package needs nothing else.
install(EXPORT MoxPrinterDllTargets NAMESPACE MoxPrinterDll::
        FILE MoxPrinterDllConfig.cmake DESTINATION ${MOX_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/MoxPrinterDllConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/MoxPrinterDllConfigVersion.cmake
        DESTINATION ${MOX_CMAKE_PACKAGE_DIR})

# The pkg-config file names the prefix it is installed under, which is known only when installing
# (cmake --install --prefix, or /usr inside cpack): everything else is filled in now.
set(MOX_PC_PREFIX @MOX_PC_PREFIX@)
set(MOX_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
set(MOX_PC_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
foreach(pc_name MoxPrinterDll MoxReceipt)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/linux/${pc_name}.pc.in
                   ${PROJECT_BINARY_DIR}/pkgconfig/${pc_name}.pc.in @ONLY)
    install(CODE "
        set(MOX_PC_PREFIX \"\${CMAKE_INSTALL_PREFIX}\")
        configure_file(\"${PROJECT_BINARY_DIR}/pkgconfig/${pc_name}.pc.in\"
                       \"${PROJECT_BINARY_DIR}/pkgconfig/${pc_name}.pc\" @ONLY)
        file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\"
             TYPE FILE FILES \"${PROJECT_BINARY_DIR}/pkgconfig/${pc_name}.pc\")
    ")
endforeach()

# udev reads rules from lib/udev/rules.d under /usr and /usr/local.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/60-moxprinterdll-usb-printers.rules
        DESTINATION lib/udev/rules.d)

install(FILES ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/moxprinterdll RENAME copyright)
# The guides, and the bindings' sources with their examples, beside the licence.
set(MOX_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/moxprinterdll)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${MOX_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/tools/moxprint/README.md DESTINATION ${MOX_DOC_DIR}
        RENAME moxprint.md)
include(${PROJECT_SOURCE_DIR}/packaging/Bindings.cmake)
mox_install_bindings(${MOX_DOC_DIR}/bindings)

# The Debian package: one package holding all of the above, its dependencies read from the
# binaries by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME moxprinterdll)
set(CPACK_PACKAGE_VENDOR "The MoxPrinterDll developers")
set(CPACK_PACKAGE_CONTACT "The MoxPrinterDll developers")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# moxprint draws receipt pictures with fonts it opens by path, which no binary's links show; it
# draws none unless all of them are there.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-droid-fallback")
# A shlibs file and the ldconfig trigger, so that the loader finds the new library at once.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
# Inside another project, packaging is that project's business.
if(PROJECT_IS_TOP_LEVEL)
    include(CPack)
endif()
