#include "platform/firebird/State.h"

namespace platform::fb::detail {

std::shared_ptr<StatementState> StatementCache::find(const QByteArray& text) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->first != text || it->second->busy())
            continue;
        m_entries.splice(m_entries.begin(), m_entries, it);
        return m_entries.front().second;
    }
    return nullptr;
}

void StatementCache::keep(const QByteArray& text, std::shared_ptr<StatementState> statement) {
    m_entries.emplace_front(text, std::move(statement));
    if (m_entries.size() > kCapacity)
        m_entries.pop_back(); // freed with its last holder
}

void StatementCache::clear() noexcept {
    // Taken out first: freeing may run into the destructors of states that
    // hold the attachment, whose own cleanup must find the cache empty.
    auto entries = std::move(m_entries);
    m_entries.clear();
    entries.clear();
}

} // namespace platform::fb::detail
