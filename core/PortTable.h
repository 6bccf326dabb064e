#pragma once
// An ordered table of open ports, addressed by position. A handle is a position, not an
// identity: after a removal the later entries answer to a handle one lower.

#include <cstdint>
#include <new>
#include <optional>
#include <vector>

namespace mox {

template <typename Entry>
class PortTable {
  public:
    // A handle carries 16 bits, so a table never grows past what a handle can name.
    static constexpr std::uint32_t MaxEntries = 0xFFFF;

    constexpr PortTable() noexcept = default;

    // The count after appending, which is the new entry's handle; 0 when the table is full or
    // memory ran out, and then the table is unchanged.
    std::uint32_t AppendEntry(const Entry& entry) noexcept {
        if (entries_.size() >= MaxEntries) return 0;
        try {
            entries_.push_back(entry);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        return Count();
    }

    // The 1-based position the handle names, or nothing. Only the low 16 bits count;
    // 0 names the last entry.
    std::optional<std::uint32_t> ResolveEntry(std::uint32_t handle) const noexcept {
        const std::uint32_t h = handle & 0xFFFF;
        const std::uint32_t n = Count();
        if (h > n || n == 0) return std::nullopt;
        return h != 0 ? h : n;
    }

    void RemoveEntry(std::uint32_t position) noexcept {
        entries_.erase(entries_.begin() + (position - 1));
    }

    Entry& At(std::uint32_t position) noexcept { return entries_[position - 1]; }
    const Entry& At(std::uint32_t position) const noexcept { return entries_[position - 1]; }

    std::uint32_t Count() const noexcept { return static_cast<std::uint32_t>(entries_.size()); }

  private:
    std::vector<Entry> entries_;
};

}  // namespace mox
