#pragma once

// Reads the records of a list of ids from a search that answers at most a page at a time: the
// ids still missing are asked for again until each one is found or the server has shown that it
// does not know it.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QCoroTask>

namespace his::IdLookup {

// Ids asked for in one search.
inline constexpr std::size_t kIdsPerSearch = 100;

// What one search brought back.
template <class Doc> struct Found {
    std::vector<Doc> docs;
    // Every record that matches the asked ids is among docs (the server's count says so).
    bool complete = true;
};

// One search for the records of the given ids; nothing when it failed.
template <class Doc> using Search = QCoro::Task<std::optional<Found<Doc>>> (*)(std::vector<std::string> ids);
// A record's id; nothing when it has none.
template <class Doc> using IdOf = std::optional<std::string> (*)(const Doc&);

// The ids without repeats and empty ones, in order of first occurrence.
std::vector<std::string> distinctIds(const std::vector<std::optional<std::string>>& ids);

// The first record of each id asked for, by id. The first kIdsPerSearch missing ids are asked
// for at a time. The asked ids that a complete answer, or an answer with none of them, leaves
// out are unknown and given up; the others are asked for again. With no ids one search for none
// is still sent. A failed search ends the lookup with what was found.
template <class Doc>
QCoro::Task<std::unordered_map<std::string, Doc>> lookUp(std::vector<std::string> ids, Search<Doc> search, IdOf<Doc> idOf) {
    std::unordered_map<std::string, Doc> found;
    if (ids.empty()) {
        co_await search(std::vector<std::string>());
        co_return found;
    }
    std::vector<std::string> missing = std::move(ids);
    while (!missing.empty()) {
        const std::size_t asked = std::min(missing.size(), kIdsPerSearch);
        std::vector<std::string> batch(missing.begin(), missing.begin() + static_cast<std::ptrdiff_t>(asked));
        const std::unordered_set<std::string> wanted(batch.begin(), batch.end());
        auto answer = co_await search(std::move(batch));
        if (!answer) break;
        bool progress = false;
        for (auto& doc : answer->docs) {
            const auto id = idOf(doc);
            if (id && wanted.count(*id) && found.try_emplace(*id, std::move(doc)).second) progress = true;
        }
        const bool settled = answer->complete || !progress;
        std::erase_if(missing, [&](const std::string& id) { return found.count(id) > 0 || (settled && wanted.count(id) > 0); });
    }
    co_return found;
}

} // namespace his::IdLookup
