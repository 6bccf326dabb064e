#pragma once
// A whole job sent to an open port through MoxPrinterDll's writer for the port's kind.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mox::receipt {

struct PortWriteResult {
    bool knownKind = true;
    bool whole = false;
    std::size_t sent = 0;
    // The writer's name, and what it returned to the call that failed.
    const char* writer = "";
    std::int32_t writerResult = 0;
};

PortWriteResult WriteWholeJob(std::int32_t kind, std::uint32_t handle, std::string_view job);

}  // namespace mox::receipt
