# The .def file is the one list of exports. The Linux build turns it into a version script, so
# that exactly those names leave the shared library; the Windows build links the .def itself.
# The names under EXPORTS in a .def file, in their order.
function(mox_export_names_from_def def_file out_var)
    file(STRINGS "${def_file}" lines)
    set(in_exports FALSE)
    set(names "")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        if(line STREQUAL "EXPORTS")
            set(in_exports TRUE)
        elseif(in_exports AND line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)")
            list(APPEND names "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${def_file}")
    set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

function(mox_version_script_from_def def_file out_file)
    mox_export_names_from_def("${def_file}" names)
    set(lines "")
    foreach(name IN LISTS names)
        string(APPEND lines "        ${name};\n")
    endforeach()
    file(CONFIGURE OUTPUT "${out_file}" CONTENT "{\n    global:\n${lines}    local:\n        *;\n};\n")
endfunction()

# A header listing the exports as MOX_EXPORT(Name) lines, in the .def's order, for the tests that
# find every export by name in the binary they load.
function(mox_export_table_header def_file out_file)
    mox_export_names_from_def("${def_file}" names)
    set(lines "")
    foreach(name IN LISTS names)
        string(APPEND lines "    MOX_EXPORT(${name}) \\\n")
    endforeach()
    file(CONFIGURE OUTPUT "${out_file}" CONTENT "#pragma once
// Generated from MoxPrinterDll.def: every export, in the list's order.
#define MOX_FOR_EACH_EXPORT(MOX_EXPORT) \\
${lines}
")
endfunction()

# A Linux shared library that exports exactly the .def's names, versioned with the project:
# lib<target>.so.1.0.0, its SONAME lib<target>.so.1 and the link lib<target>.so.
function(mox_linux_library_exports target def_file)
    set(map ${PROJECT_BINARY_DIR}/${target}.map)
    mox_version_script_from_def("${def_file}" "${map}")
    target_link_options(${target} PRIVATE -Wl,--version-script=${map} -Wl,--no-undefined)
    set_target_properties(${target} PROPERTIES
        LINK_DEPENDS ${map}
        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
        VERSION ${PROJECT_VERSION}
        SOVERSION ${PROJECT_VERSION_MAJOR})
endfunction()

# A Windows DLL that exports the .def's names undecorated, each bound to its __stdcall function
# Name@N by the linker's fix-up, and an import library rebuilt from the DLL's own exports so that
# callers compiled against the header (which see Name@N) link.
function(mox_windows_dll_exports target def_file)
    mox_export_names_from_def("${def_file}" names)
    list(JOIN names "\n" names_text)
    set(names_file ${PROJECT_BINARY_DIR}/${target}.exports)
    file(CONFIGURE OUTPUT ${names_file} CONTENT "${names_text}\n")
    target_sources(${target} PRIVATE ${def_file})
    target_link_options(${target} PRIVATE -Wl,--enable-stdcall-fixup -Wl,--no-undefined)
    set_target_properties(${target} PROPERTIES
        PREFIX ""
        RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
        ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND}
            -DNAMES_FILE=${names_file}
            -DDLL=$<TARGET_FILE:${target}>
            -DDLL_NAME=$<TARGET_FILE_NAME:${target}>
            -DNM=${CMAKE_NM}
            -DDLLTOOL=${CMAKE_DLLTOOL}
            -DDEF_OUT=${PROJECT_BINARY_DIR}/${target}.stdcall.def
            -DLIB_OUT=$<TARGET_LINKER_FILE:${target}>
            -P ${PROJECT_SOURCE_DIR}/src/os/win32/ImportLibrary.cmake
        VERBATIM)
endfunction()
