# cpack -G DEB: one Debian package for each component that Install.cmake names, as Debian's
# library packages are laid out: a runtime package per library, named after its SONAME, one -dev
# package for building against them, and moxprint with everything else.
set(MOX_DEBIAN_MAINTAINER "The MoxPrinterDll developers <moxprinterdll@example.org>"
    CACHE STRING "The Maintainer of the Debian packages: a name and a mail address")

# Each package's copyright, in Debian's machine-readable format with the text of LICENSE, and its
# changelog, both in /usr/share/doc/PACKAGE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE mox_license)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${mox_license}")
set(MOX_COPYRIGHT ${CMAKE_MATCH_1})
string(FIND "${mox_license}" "Permission is hereby" mox_terms_start)
string(SUBSTRING "${mox_license}" ${mox_terms_start} -1 mox_terms)
string(STRIP "${mox_terms}" mox_terms)
string(REPLACE "\n\n" "\n.\n" mox_terms "${mox_terms}")
string(REPLACE "\n" "\n " MOX_LICENSE_TEXT " ${mox_terms}")
set(mox_debian_dir ${PROJECT_BINARY_DIR}/debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${mox_debian_dir}/copyright @ONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${mox_debian_dir}/changelog @ONLY)
# gzip -n: the same bytes on every build.
execute_process(COMMAND gzip -9nc ${mox_debian_dir}/changelog
                OUTPUT_FILE ${mox_debian_dir}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)

# mox_debian_package(COMPONENT NAME SECTION [EXCLUDE_FROM_ALL]): the package's name, section and
# description (descriptions/COMPONENT.txt, its first line the synopsis), and its doc folder.
function(mox_debian_package component name section)
    string(TOUPPER ${component} var)
    set(description_file ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/descriptions/${component}.txt)
    file(READ ${description_file} description)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${description_file})
    set(CPACK_DEBIAN_${var}_PACKAGE_NAME ${name} PARENT_SCOPE)
    set(CPACK_DEBIAN_${var}_PACKAGE_SECTION ${section} PARENT_SCOPE)
    set(CPACK_DEBIAN_${var}_DESCRIPTION "${description}" PARENT_SCOPE)
    install(FILES ${mox_debian_dir}/copyright ${mox_debian_dir}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${name} COMPONENT ${component} ${ARGN})
endfunction()

# The runtime packages are named after their libraries' SONAMEs.
string(TOLOWER "lib${PROJECT_NAME}${PROJECT_VERSION_MAJOR}" mox_printer_package)
string(TOLOWER "libMoxReceipt${PROJECT_VERSION_MAJOR}" mox_receipt_package)
string(TOLOWER "lib${PROJECT_NAME}-dev" mox_development_package)
# The libraries' doc folders only in the packages; moxprint's is a plain install's too.
mox_debian_package(${MOX_PRINTER_LIBRARY_COMPONENT} ${mox_printer_package} libs EXCLUDE_FROM_ALL)
mox_debian_package(${MOX_RECEIPT_LIBRARY_COMPONENT} ${mox_receipt_package} libs EXCLUDE_FROM_ALL)
mox_debian_package(${MOX_DEVELOPMENT_COMPONENT} ${mox_development_package} libdevel
                   EXCLUDE_FROM_ALL)
mox_debian_package(${MOX_TOOL_COMPONENT} moxprint utils)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${MOX_PRINTER_LIBRARY_COMPONENT} ${MOX_RECEIPT_LIBRARY_COMPONENT}
                         ${MOX_DEVELOPMENT_COMPONENT} ${MOX_TOOL_COMPONENT})
# The packages of one build go together: each depends on the exact version of the ones it uses.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_RECEIPT_LIBRARY_DEPENDS ${MOX_PRINTER_LIBRARY_COMPONENT})
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS ${MOX_PRINTER_LIBRARY_COMPONENT}
                                        ${MOX_RECEIPT_LIBRARY_COMPONENT})
set(CPACK_COMPONENT_MOXPRINT_DEPENDS ${MOX_PRINTER_LIBRARY_COMPONENT}
                                     ${MOX_RECEIPT_LIBRARY_COMPONENT})
# moxprint draws receipt pictures with fonts it opens by path, which no binary's links show; it
# draws none unless all of them are there.
set(CPACK_DEBIAN_MOXPRINT_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-droid-fallback")

set(CPACK_PACKAGE_NAME ${mox_printer_package})
# Empty, or CPack would put the project's description before each package's own synopsis.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_VENDOR "The MoxPrinterDll developers")
set(CPACK_PACKAGE_CONTACT ${MOX_DEBIAN_MAINTAINER})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE moxprinterdll)
# Dependencies read from the binaries by dpkg-shlibdeps; the build tree lets it find this build's
# own libraries, which the component dependencies above stand for.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})
# A shlibs file for each library, and the ldconfig trigger, so that the loader finds a new
# library at once.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
foreach(component PRINTER_LIBRARY RECEIPT_LIBRARY)
    set(CPACK_DEBIAN_${component}_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/triggers)
endforeach()
# Inside another project, packaging is that project's business.
if(PROJECT_IS_TOP_LEVEL)
    include(CPack)
endif()
