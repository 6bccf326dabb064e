if(MOX_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBUSB REQUIRED IMPORTED_TARGET libusb-1.0)

add_library(mox_posix_platform OBJECT
    core/platform/posix/PosixCodePageNames.cpp
    core/platform/posix/PosixCodePages.cpp
    core/platform/posix/PosixConversionBuffer.cpp
    core/platform/posix/PosixIconv.cpp
    core/platform/posix/PosixNarrowing.cpp
    core/platform/posix/PosixUtf7.cpp
    core/platform/posix/PosixUtf8.cpp
    core/platform/posix/PosixWidening.cpp
    core/platform/posix/PosixComm.cpp
    core/platform/posix/PosixCommState.cpp
    core/platform/posix/PosixTermios2.cpp
    core/platform/posix/PosixDeviceNames.cpp
    core/platform/posix/PosixDeviceSets.cpp
    core/platform/posix/PosixDeviceWait.cpp
    core/platform/posix/PosixErrors.cpp
    core/platform/posix/PosixFiles.cpp
    core/platform/posix/PosixHandleRecords.cpp
    core/platform/posix/PosixReadWrite.cpp
    core/platform/posix/PosixUsbBulk.cpp
    core/platform/posix/PosixUsbOpen.cpp
    core/platform/posix/PosixUsbPaths.cpp
    core/platform/posix/PosixUsbSysfs.cpp
    core/platform/posix/PosixByteOrder.cpp
    core/platform/posix/PosixSelect.cpp
    core/platform/posix/PosixSocketErrors.cpp
    core/platform/posix/PosixSocketLayer.cpp
    core/platform/posix/PosixSockets.cpp
)
target_include_directories(mox_posix_platform PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(mox_posix_platform PUBLIC PkgConfig::LIBUSB)
# Where the backend finds USB devices: the machine's own /sys and /dev. Kept apart from the rest
# of the backend so that a test binary can link roots of its own, pointing at a fixture.
add_library(mox_system_usb_roots OBJECT core/platform/posix/PosixUsbRoots.cpp)
target_include_directories(mox_system_usb_roots PRIVATE ${PROJECT_SOURCE_DIR})

mox_version_script_from_def(${PROJECT_SOURCE_DIR}/MoxPrinterDll.def
                            ${PROJECT_BINARY_DIR}/MoxPrinterDll.map)
add_library(MoxPrinterDll SHARED $<TARGET_OBJECTS:mox_logic> $<TARGET_OBJECTS:mox_posix_platform>
                               $<TARGET_OBJECTS:mox_system_usb_roots>)
target_link_libraries(MoxPrinterDll PRIVATE PkgConfig::LIBUSB)
target_include_directories(MoxPrinterDll PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
target_link_options(MoxPrinterDll PRIVATE
    -Wl,--version-script=${PROJECT_BINARY_DIR}/MoxPrinterDll.map -Wl,--no-undefined)
set_target_properties(MoxPrinterDll PROPERTIES
    LINK_DEPENDS ${PROJECT_BINARY_DIR}/MoxPrinterDll.map
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}
    # libMoxPrinterDll.so.1.0.0, its SONAME libMoxPrinterDll.so.1 and the link libMoxPrinterDll.so
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR})
add_library(MoxPrinterDll::MoxPrinterDll ALIAS MoxPrinterDll)

if(MOX_BUILD_TESTS)
    add_subdirectory(tests)
endif()
if(MOX_BUILD_BENCHMARKS)
    add_subdirectory(bench)
endif()
