#pragma once

// Replies that the caller reads from the reply text: bare JSON lists of records and lists under
// a key of a reply map.

#include <optional>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/net/request_helper.h"

namespace his {

// The reply text parsed; discarded when it is absent, not JSON or nested too deeply.
Json parseReplyText(const std::optional<std::string>& body);

// Each element of the list read by the reader, in order; empty when the value is not a list or
// an element fails to read.
template <class T> std::vector<T> readEach(const Json& list, const JsonReader<T>& reader) {
    std::vector<T> out;
    if (!list.is_array()) return out;
    try {
        out.reserve(list.size());
        for (const auto& element : list) out.push_back(reader(element));
    } catch (const std::exception&) {
        out.clear();
    }
    return out;
}

// A bare-list reply read element by element; empty when the text is not such a list.
template <class T> std::vector<T> replyList(const std::optional<std::string>& body,
                                            const JsonReader<T>& reader = readerOf<T>()) {
    return readEach(parseReplyText(body), reader);
}

// The JSON objects of a bare-list reply; empty when the text is not a list of objects.
std::vector<Json> replyObjects(const std::optional<std::string>& body);

} // namespace his
