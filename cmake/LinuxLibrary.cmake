find_package(GTest REQUIRED)
find_package(Threads REQUIRED)

add_library(mox_posix_platform OBJECT
    core/platform/posix/PosixCodePageNames.cpp
    core/platform/posix/PosixCodePages.cpp
    core/platform/posix/PosixComm.cpp
    core/platform/posix/PosixCommState.cpp
    core/platform/posix/PosixCustomBaud.cpp
    core/platform/posix/PosixDeviceNames.cpp
    core/platform/posix/PosixDeviceWait.cpp
    core/platform/posix/PosixErrors.cpp
    core/platform/posix/PosixFiles.cpp
    core/platform/posix/PosixHandleRecords.cpp
    core/platform/posix/PosixReadWrite.cpp
)
target_include_directories(mox_posix_platform PRIVATE ${CMAKE_SOURCE_DIR})

mox_version_script_from_def(${CMAKE_SOURCE_DIR}/MoxPrinterDll.def
                            ${CMAKE_BINARY_DIR}/MoxPrinterDll.map)
add_library(MoxPrinterDll SHARED $<TARGET_OBJECTS:mox_logic> $<TARGET_OBJECTS:mox_posix_platform>)
target_include_directories(MoxPrinterDll PUBLIC ${CMAKE_SOURCE_DIR}/include)
target_link_options(MoxPrinterDll PRIVATE
    -Wl,--version-script=${CMAKE_BINARY_DIR}/MoxPrinterDll.map -Wl,--no-undefined)
set_target_properties(MoxPrinterDll PROPERTIES
    LINK_DEPENDS ${CMAKE_BINARY_DIR}/MoxPrinterDll.map
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

add_subdirectory(tests)
