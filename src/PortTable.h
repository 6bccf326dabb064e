#pragma once
// An ordered table of open ports, addressed by position. A handle is a position, not an
// identity: after a removal the later entries answer to a handle one lower.
//
// Every export may be called from any thread, so each operation holds the table's lock for
// itself alone: entries leave the table as copies, and the lock is never held while a device or
// the network is waited on. An entry's owner (see SharedPort.h) leaves with the copy, so a port
// stays open while a call uses it, whatever a close on another thread does meanwhile. An entry
// that leaves the table is moved out and let go after the lock, so no port closes under it.

#include <cstdint>
#include <mutex>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace mox {

template <typename Entry>
class PortTable {
  public:
    // A handle carries 16 bits, so a table never grows past what a handle can name.
    static constexpr std::uint32_t MaxEntries = 0xFFFF;

    constexpr PortTable() noexcept = default;
    // For a table built before any other thread can see it.
    PortTable(PortTable&& other) noexcept : entries_(std::move(other.entries_)) {}
    PortTable& operator=(PortTable&&) = delete;
    // Freed at library unload: ports still entered are abandoned, not closed.
    ~PortTable() {
        if constexpr (requires(Entry & entry) { entry.owner->Release(); }) {
            for (Entry& entry : entries_) {
                if (entry.owner) entry.owner->Release();
            }
        }
    }

    // The count after appending, which is the new entry's handle; 0 when the table is full or
    // memory ran out, and then the table is unchanged.
    std::uint32_t AppendEntry(const Entry& entry) noexcept {
        const std::lock_guard lock{mutex_};
        return AppendLocked(entry);
    }

    // Like AppendEntry, but a full table puts the entry in place of the first one for which
    // isFree holds, and returns that position; 0 when there is none.
    template <typename IsFree>
    std::uint32_t AppendOrReuseEntry(const Entry& entry, IsFree&& isFree) noexcept {
        const std::lock_guard lock{mutex_};
        if (entries_.size() < MaxEntries) return AppendLocked(entry);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            if (isFree(std::as_const(entries_[i]))) {
                entries_[i] = entry;
                return static_cast<std::uint32_t>(i + 1);
            }
        }
        return 0;
    }

    // The 1-based position the handle names, or nothing. Only the low 16 bits count;
    // 0 names the last entry.
    std::optional<std::uint32_t> ResolveEntry(std::uint32_t handle) const noexcept {
        const std::lock_guard lock{mutex_};
        return ResolveLocked(handle);
    }

    // A copy of the entry the handle names.
    std::optional<Entry> EntryAt(std::uint32_t handle) const noexcept {
        const std::lock_guard lock{mutex_};
        const auto position = ResolveLocked(handle);
        if (!position) return std::nullopt;
        return entries_[*position - 1];
    }

    // Runs change on the entry the handle names, under the lock, and returns its result; nothing
    // when the handle names no entry. change must not wait on anything.
    template <typename Change>
    auto ChangeEntry(std::uint32_t handle, Change&& change) noexcept
        -> std::optional<std::invoke_result_t<Change, Entry&>> {
        const std::lock_guard lock{mutex_};
        const auto position = ResolveLocked(handle);
        if (!position) return std::nullopt;
        return change(entries_[*position - 1]);
    }

    // Removes the entry the handle names when shouldTake holds for it, and returns it.
    template <typename ShouldTake>
    std::optional<Entry> TakeEntry(std::uint32_t handle, ShouldTake&& shouldTake) noexcept {
        const std::lock_guard lock{mutex_};
        const auto position = ResolveLocked(handle);
        if (!position) return std::nullopt;
        const auto at = entries_.begin() + (*position - 1);
        if (!shouldTake(std::as_const(*at))) return std::nullopt;
        Entry taken = std::move(*at);
        entries_.erase(at);
        return taken;
    }
    std::optional<Entry> TakeEntry(std::uint32_t handle) noexcept {
        return TakeEntry(handle, [](const Entry&) { return true; });
    }

    // Removes the first entry for which matches holds, and returns it: a one-shot writer finds
    // its own entry by what it holds, since another thread's close may have moved its position
    // meanwhile, or taken the entry.
    template <typename Matches>
    std::optional<Entry> RemoveFirstEntry(Matches&& matches) noexcept {
        const std::lock_guard lock{mutex_};
        for (auto at = entries_.begin(); at != entries_.end(); ++at) {
            if (matches(std::as_const(*at))) {
                Entry removed = std::move(*at);
                entries_.erase(at);
                return removed;
            }
        }
        return std::nullopt;
    }

    // A copy of the entry at a position that exists.
    Entry At(std::uint32_t position) const noexcept {
        const std::lock_guard lock{mutex_};
        return entries_[position - 1];
    }

    std::uint32_t Count() const noexcept {
        const std::lock_guard lock{mutex_};
        return static_cast<std::uint32_t>(entries_.size());
    }

  private:
    std::uint32_t AppendLocked(const Entry& entry) noexcept {
        if (entries_.size() >= MaxEntries) return 0;
        try {
            entries_.push_back(entry);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        return static_cast<std::uint32_t>(entries_.size());
    }

    std::optional<std::uint32_t> ResolveLocked(std::uint32_t handle) const noexcept {
        const std::uint32_t h = handle & 0xFFFF;
        const auto n = static_cast<std::uint32_t>(entries_.size());
        if (h > n || n == 0) return std::nullopt;
        return h != 0 ? h : n;
    }

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace mox
