#pragma once
#include <aquacommon/aquacommon_export.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace messages {

/// One message of a module's catalogue.
struct MessageEntry {
    std::int32_t id = 0;       ///< unique within its catalogue (a value of the module's id enumeration)
    std::string text;          ///< English text, UTF-8, placeholders such as "$(sh.limit,max)" kept as stored
    std::int32_t category = 1; ///< the message group (1 in every shipped catalogue)
    bool active = false;       ///< whether the message is on
};

/// The messages of one calculation module, switched on and off by 32-bit flag words.
///
/// Bit j of word k (bit 0 least significant) belongs to the message at position 32 * k + j,
/// where the position is the message's rank in ascending id order (equal to the id only
/// when the ids have no gaps). No operation fails on any input; delete through this interface.
class AQUACOMMON_EXPORT IMessageManager {
public:
    virtual ~IMessageManager();

    /// Sets or clears every message that a word covers; messages beyond the last word keep
    /// their state, bits beyond the last message are ignored, an empty vector changes nothing.
    virtual void SetActive(const std::vector<std::uint32_t>& flags) = 0;

    /// Texts of the active messages of `category`, in display order, each distinct text once.
    virtual std::vector<std::string> GetActiveTexts(std::int32_t category) const = 0;

    /// Texts of all active messages, in display order, each distinct text once (byte-wise
    /// equality). A message missing from the display order is never listed.
    virtual std::vector<std::string> GetAllActiveTexts() const = 0;

    /// The active flags packed into ceil(n / 32) words; the inverse of SetActive.
    virtual std::vector<std::uint32_t> GetActiveFlags() const = 0;

    /// (text, category) of every active message in ascending id order, duplicates kept and
    /// regardless of the display order.
    virtual std::vector<std::pair<std::string, std::int32_t>> GetActiveTextsWithCategory() const = 0;

    /// The same list as GetAllActiveTexts, under the name the report uses.
    std::vector<std::string> ActiveTexts() const { return GetAllActiveTexts(); }

protected:
    IMessageManager() = default;
    IMessageManager(const IMessageManager&) = default;
    IMessageManager& operator=(const IMessageManager&) = default;
};

/// The catalogue manager of one module, typed by its message-id and message-group enumerations.
///
/// Owns a copy of the module's entry table (sorted by id) and the display order as pointers into
/// that copy, so managers of the same module never share flags. Not copyable or movable: the
/// display order points into the manager's own entries.
template <typename TMessages, typename TMessageGroups>
class AQUACOMMON_EXPORT MessageManager : public IMessageManager {
    static_assert(std::is_enum_v<TMessages> && std::is_enum_v<TMessageGroups>,
                  "a manager is typed by the module's message and group enumerations");

public:
    /// All messages start as stored (off). An id of `displayOrder` that names no entry is
    /// skipped; an id listed twice is kept twice but its text is listed once.
    MessageManager(std::vector<MessageEntry> entries, const std::vector<int>& displayOrder);

    MessageManager(const MessageManager&) = delete;
    MessageManager& operator=(const MessageManager&) = delete;

    void SetActive(const std::vector<std::uint32_t>& flags) override;
    std::vector<std::string> GetActiveTexts(std::int32_t category) const override;
    std::vector<std::string> GetAllActiveTexts() const override;
    std::vector<std::uint32_t> GetActiveFlags() const override;
    std::vector<std::pair<std::string, std::int32_t>> GetActiveTextsWithCategory() const override;

private:
    template <typename Accept>
    std::vector<std::string> CollectTexts(Accept accept) const;

    std::vector<MessageEntry> m_messages;
    std::vector<const MessageEntry*> m_ordered;
};

// Member definitions stay out of the class body so that the ten module instantiations are
// compiled once inside aquacommon (see module_messages.h) and not inlined into every caller.

template <typename TMessages, typename TMessageGroups>
MessageManager<TMessages, TMessageGroups>::MessageManager(std::vector<MessageEntry> entries,
                                                          const std::vector<int>& displayOrder)
    : m_messages(std::move(entries)) {
    std::stable_sort(m_messages.begin(), m_messages.end(),
                     [](const MessageEntry& a, const MessageEntry& b) { return a.id < b.id; });
    m_ordered.reserve(displayOrder.size());
    for (int id : displayOrder) {
        auto it =
            std::find_if(m_messages.begin(), m_messages.end(), [id](const MessageEntry& e) { return e.id == id; });
        // A display id without an entry would leave nothing to point at: leave it out.
        if (it != m_messages.end()) m_ordered.push_back(&*it);
    }
}

template <typename TMessages, typename TMessageGroups>
void MessageManager<TMessages, TMessageGroups>::SetActive(const std::vector<std::uint32_t>& flags) {
    std::size_t position = 0;
    for (std::uint32_t word : flags) {
        for (unsigned bit = 0; bit < 32; ++bit) {
            if (position >= m_messages.size()) break;
            m_messages[position].active = ((word >> bit) & 1u) != 0;
            ++position;
        }
    }
}

template <typename TMessages, typename TMessageGroups>
template <typename Accept>
std::vector<std::string> MessageManager<TMessages, TMessageGroups>::CollectTexts(Accept accept) const {
    std::vector<std::string> texts;
    for (const MessageEntry* entry : m_ordered) {
        if (!entry->active || !accept(*entry)) continue;
        if (std::find(texts.begin(), texts.end(), entry->text) == texts.end()) texts.push_back(entry->text);
    }
    return texts;
}

template <typename TMessages, typename TMessageGroups>
std::vector<std::string> MessageManager<TMessages, TMessageGroups>::GetActiveTexts(std::int32_t category) const {
    return CollectTexts([category](const MessageEntry& e) { return e.category == category; });
}

template <typename TMessages, typename TMessageGroups>
std::vector<std::string> MessageManager<TMessages, TMessageGroups>::GetAllActiveTexts() const {
    return CollectTexts([](const MessageEntry&) { return true; });
}

template <typename TMessages, typename TMessageGroups>
std::vector<std::uint32_t> MessageManager<TMessages, TMessageGroups>::GetActiveFlags() const {
    const std::size_t n = m_messages.size();
    std::vector<std::uint32_t> words((n + 31) / 32, 0u);
    for (std::size_t p = 0; p < n; ++p) {
        if (m_messages[p].active) words[p / 32] |= std::uint32_t{1} << (p % 32);
    }
    return words;
}

template <typename TMessages, typename TMessageGroups>
std::vector<std::pair<std::string, std::int32_t>>
MessageManager<TMessages, TMessageGroups>::GetActiveTextsWithCategory() const {
    std::vector<std::pair<std::string, std::int32_t>> result;
    for (const MessageEntry& entry : m_messages) {
        if (entry.active) result.emplace_back(entry.text, entry.category);
    }
    return result;
}

} // namespace messages
