# Run after the DLL is linked (cmake -P): rebuilds its import library so that callers compiled
# against MoxPrinterDll.h link. The DLL exports the __stdcall functions undecorated, while a
# caller refers to them as Name@N; the import library maps each Name@N to the export Name.
#
# In: NAMES_FILE (export names, one a line), DLL, DLL_NAME, NM, DLLTOOL, DEF_OUT, LIB_OUT.
file(STRINGS "${NAMES_FILE}" names)
execute_process(COMMAND "${NM}" -g --defined-only "${DLL}"
                OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)

set(def "LIBRARY ${DLL_NAME}\nEXPORTS\n")
foreach(name IN LISTS names)
    if(NOT symbols MATCHES " T _(${name}@[0-9]+)\n")
        message(FATAL_ERROR "${DLL} defines no __stdcall function ${name}")
    endif()
    string(APPEND def "    ${CMAKE_MATCH_1}\n")
endforeach()
file(WRITE "${DEF_OUT}" "${def}")

execute_process(COMMAND "${DLLTOOL}" --kill-at --input-def "${DEF_OUT}" --dllname "${DLL_NAME}"
                        --output-lib "${LIB_OUT}"
                COMMAND_ERROR_IS_FATAL ANY)
