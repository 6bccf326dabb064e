# The third-party libraries, one target each for both platforms, so that the receipt library and
# the tools link the same thing:
#   mox::image_decoding  PNG and JPEG files: libpng and libjpeg-turbo on Linux; on Windows
#                        stb_image's header (Debian's libstb-dev), compiled by its one user
#   mox::qrencode        libqrencode
#   mox::zint            zint
# Linux takes Debian's packages. Debian has no MinGW builds of libqrencode or zint, so the Windows
# build cross-builds them from Debian's source packages into the build tree, at configure time
# (scripts/build-windows-libraries.sh; once per build tree).

if(WIN32)
    # The host's header, looked for outside the toolchain's root: it is source, not a library.
    find_path(MOX_STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH
              REQUIRED)
    add_library(mox::image_decoding INTERFACE IMPORTED GLOBAL)
    set_target_properties(mox::image_decoding PROPERTIES
                          INTERFACE_INCLUDE_DIRECTORIES ${MOX_STB_INCLUDE_DIR})

    set(MOX_WINDOWS_LIBRARIES ${PROJECT_BINARY_DIR}/windows-libraries CACHE PATH
        "Where the cross-built libqrencode and zint are installed")
    execute_process(
        COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/build-windows-libraries.sh
                ${MOX_WINDOWS_LIBRARIES}
        RESULT_VARIABLE windows_libraries_result)
    if(NOT windows_libraries_result EQUAL 0)
        message(FATAL_ERROR "Cross-building libqrencode and zint failed (see above)")
    endif()
    set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${PROJECT_SOURCE_DIR}/scripts/build-windows-libraries.sh)

    find_package(Threads REQUIRED)
    # libqrencode guards its tables with pthread mutexes (winpthread here, linked statically).
    add_library(mox::qrencode STATIC IMPORTED GLOBAL)
    set_target_properties(mox::qrencode PROPERTIES
        IMPORTED_LOCATION ${MOX_WINDOWS_LIBRARIES}/lib/libqrencode.a
        INTERFACE_INCLUDE_DIRECTORIES ${MOX_WINDOWS_LIBRARIES}/include
        INTERFACE_LINK_LIBRARIES Threads::Threads)
    add_library(mox::zint STATIC IMPORTED GLOBAL)
    set_target_properties(mox::zint PROPERTIES
        IMPORTED_LOCATION ${MOX_WINDOWS_LIBRARIES}/lib/libzint.a
        INTERFACE_INCLUDE_DIRECTORIES ${MOX_WINDOWS_LIBRARIES}/include)
else()
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(MOX_IMAGE_DECODING REQUIRED IMPORTED_TARGET GLOBAL libpng libjpeg)
    add_library(mox::image_decoding INTERFACE IMPORTED GLOBAL)
    set_target_properties(mox::image_decoding PROPERTIES
                          INTERFACE_LINK_LIBRARIES PkgConfig::MOX_IMAGE_DECODING)

    pkg_check_modules(MOX_QRENCODE REQUIRED IMPORTED_TARGET GLOBAL libqrencode)
    add_library(mox::qrencode INTERFACE IMPORTED GLOBAL)
    set_target_properties(mox::qrencode PROPERTIES
                          INTERFACE_LINK_LIBRARIES PkgConfig::MOX_QRENCODE)

    # Debian's zint has no pkg-config file.
    find_path(MOX_ZINT_INCLUDE_DIR zint.h REQUIRED)
    find_library(MOX_ZINT_LIBRARY zint REQUIRED)
    add_library(mox::zint UNKNOWN IMPORTED GLOBAL)
    set_target_properties(mox::zint PROPERTIES
        IMPORTED_LOCATION ${MOX_ZINT_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${MOX_ZINT_INCLUDE_DIR})
endif()
