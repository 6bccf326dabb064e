# The third-party libraries, one target each for both platforms, so that the receipt library and
# the tools link the same thing:
#   mox::image_decoding  PNG and JPEG files: libpng and libjpeg-turbo on Linux; on Windows
#                        stb_image's header (Debian's libstb-dev), compiled by its one user
#   mox::qrencode        libqrencode
#   mox::zint            zint
#   mox::zlib            zlib, which moxprint compresses its pictures with as it writes them
#   mox::png             libpng, with which FreeType reads the colour glyphs of a font
#   mox::freetype        FreeType, which moxprint draws the pictures' text with
#   mox::text_drawing    Linux only: FriBidi, HarfBuzz and FreeType, for text drawn as dots (the
#                        Windows build draws with the system's own)
# Linux takes Debian's packages. Debian has no MinGW builds of libqrencode, zint, libpng, zlib or
# FreeType, so the Windows build cross-builds them from Debian's source packages into the build
# tree, at configure time (scripts/build-windows-libraries.sh; once per build tree).

if(WIN32)
    # The host's header, looked for outside the toolchain's root: it is source, not a library.
    find_path(MOX_STB_INCLUDE_DIR stb_image.h PATHS /usr/include/stb NO_CMAKE_FIND_ROOT_PATH
              REQUIRED)
    add_library(mox::image_decoding INTERFACE IMPORTED GLOBAL)
    set_target_properties(mox::image_decoding PROPERTIES
                          INTERFACE_INCLUDE_DIRECTORIES ${MOX_STB_INCLUDE_DIR})

    # Another prefix of the same layout relinks the DLLs and moxprint.exe with libraries of one's
    # own (as the LGPL of libqrencode allows); it is used as it is.
    set(MOX_WINDOWS_LIBRARIES "" CACHE PATH
        "A prefix with include/ and lib/ of libqrencode, zint, libpng, zlib and FreeType for MinGW (empty: cross-build them)")
    set(mox_own_windows_libraries ${PROJECT_BINARY_DIR}/windows-libraries)
    if(MOX_WINDOWS_LIBRARIES AND NOT MOX_WINDOWS_LIBRARIES STREQUAL mox_own_windows_libraries)
        set(mox_windows_libraries ${MOX_WINDOWS_LIBRARIES})
    else()
        set(mox_windows_libraries ${mox_own_windows_libraries})
        execute_process(
            COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/build-windows-libraries.sh
                    ${mox_windows_libraries}
            RESULT_VARIABLE windows_libraries_result)
        if(NOT windows_libraries_result EQUAL 0)
            message(FATAL_ERROR "Cross-building the Windows libraries failed (see above)")
        endif()
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                     ${PROJECT_SOURCE_DIR}/scripts/build-windows-libraries.sh)
    endif()
    foreach(file include/qrencode.h include/zint.h include/png.h include/zlib.h
                 include/freetype2/ft2build.h lib/libqrencode.a lib/libzint.a lib/libpng.a
                 lib/libz.a lib/libfreetype.a)
        if(NOT EXISTS ${mox_windows_libraries}/${file})
            message(FATAL_ERROR "MOX_WINDOWS_LIBRARIES: no ${file} in ${mox_windows_libraries}")
        endif()
    endforeach()

    # A static library of that prefix as NAME, with its headers and what it needs linked after it.
    function(mox_windows_library name file include_dir)
        add_library(${name} STATIC IMPORTED GLOBAL)
        set_target_properties(${name} PROPERTIES
            IMPORTED_LOCATION ${mox_windows_libraries}/lib/${file}
            INTERFACE_INCLUDE_DIRECTORIES ${mox_windows_libraries}/${include_dir}
            INTERFACE_LINK_LIBRARIES "${ARGN}")
    endfunction()
    find_package(Threads REQUIRED)
    # libqrencode guards its tables with pthread mutexes (winpthread here, linked statically).
    mox_windows_library(mox::qrencode libqrencode.a include Threads::Threads)
    mox_windows_library(mox::zint libzint.a include)
    mox_windows_library(mox::zlib libz.a include)
    mox_windows_library(mox::png libpng.a include mox::zlib)
    mox_windows_library(mox::freetype libfreetype.a include/freetype2 mox::png)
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

    find_package(ZLIB REQUIRED)
    add_library(mox::zlib INTERFACE IMPORTED GLOBAL)
    set_target_properties(mox::zlib PROPERTIES INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
    pkg_check_modules(MOX_PNG REQUIRED IMPORTED_TARGET GLOBAL libpng)
    add_library(mox::png INTERFACE IMPORTED GLOBAL)
    set_target_properties(mox::png PROPERTIES INTERFACE_LINK_LIBRARIES PkgConfig::MOX_PNG)
    pkg_check_modules(MOX_FREETYPE REQUIRED IMPORTED_TARGET GLOBAL freetype2)
    add_library(mox::freetype INTERFACE IMPORTED GLOBAL)
    set_target_properties(mox::freetype PROPERTIES
                          INTERFACE_LINK_LIBRARIES PkgConfig::MOX_FREETYPE)

    pkg_check_modules(MOX_TEXT_DRAWING REQUIRED IMPORTED_TARGET GLOBAL fribidi harfbuzz freetype2)
    add_library(mox::text_drawing INTERFACE IMPORTED GLOBAL)
    set_target_properties(mox::text_drawing PROPERTIES
                          INTERFACE_LINK_LIBRARIES PkgConfig::MOX_TEXT_DRAWING)

    # Debian's zint has no pkg-config file.
    find_path(MOX_ZINT_INCLUDE_DIR zint.h REQUIRED)
    find_library(MOX_ZINT_LIBRARY zint REQUIRED)
    add_library(mox::zint UNKNOWN IMPORTED GLOBAL)
    set_target_properties(mox::zint PROPERTIES
        IMPORTED_LOCATION ${MOX_ZINT_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${MOX_ZINT_INCLUDE_DIR})
endif()

# mox::civetweb, moxprint bridge's web server: built from Debian's source package into the build
# tree at configure time (scripts/build-civetweb.sh; once per build tree), with WebSocket and
# IPv6; on Linux with TLS through the system's OpenSSL 3, which Debian's own build cannot use; on
# Windows without TLS, as Debian has no MinGW OpenSSL.
if(WIN32)
    set(mox_civetweb_tls no-tls)
else()
    set(mox_civetweb_tls tls)
    find_package(OpenSSL 3 REQUIRED)
endif()
set(mox_civetweb ${PROJECT_BINARY_DIR}/civetweb)
execute_process(
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/build-civetweb.sh ${mox_civetweb}
            ${CMAKE_C_COMPILER} ${CMAKE_AR} ${mox_civetweb_tls}
    RESULT_VARIABLE civetweb_result)
if(NOT civetweb_result EQUAL 0)
    message(FATAL_ERROR "Building civetweb failed (see above)")
endif()
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/scripts/build-civetweb.sh
             ${PROJECT_SOURCE_DIR}/scripts/debian-source.sh)
find_package(Threads REQUIRED)
add_library(mox::civetweb STATIC IMPORTED GLOBAL)
set_target_properties(mox::civetweb PROPERTIES
    IMPORTED_LOCATION ${mox_civetweb}/lib/libcivetweb.a
    INTERFACE_INCLUDE_DIRECTORIES ${mox_civetweb}/include)
if(WIN32)
    set_property(TARGET mox::civetweb PROPERTY INTERFACE_LINK_LIBRARIES ws2_32 Threads::Threads)
else()
    set_property(TARGET mox::civetweb PROPERTY INTERFACE_LINK_LIBRARIES
                 OpenSSL::SSL OpenSSL::Crypto Threads::Threads ${CMAKE_DL_LIBS})
endif()
