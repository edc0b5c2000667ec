#pragma once

// Reading a reply into records without building a JSON tree: the text is parsed once by a
// vectorised parser and the field tables read typed members straight from its values.
// Text the fast parser refuses (malformed, invalid UTF-8, too deep, numbers beyond 64 bits) is
// read by the tree path instead, so every answer and error stays what that path gives.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"

namespace his {

// A value inside a parsed reply; valid while its ParsedReply lives.
class JsonView {
public:
    bool isNull() const;
    bool isObject() const;
    bool isArray() const;
    bool isString() const;
    bool isNumber() const;  // not a boolean
    // The object's value under the key (the first one), nothing when absent or not an object.
    std::optional<JsonView> find(std::string_view key) const;
    // One member of an object.
    struct Member;
    // The object's members in order, the first `capacity` of them put in `out`; gives how many it
    // has (0 when not an object).
    std::size_t members(Member* out, std::size_t capacity) const;

    // The value as an ordered tree, keys in their order: for readers that take a tree.
    Json toJson() const;
    // The value as compact text: what toJson().dump() gives, written without the tree.
    std::string compactText() const;

    // A list's items, in order; none when not a list.
    std::vector<JsonView> items() const;

    // Type-checked reads; a value of another kind throws JsonTypeMismatch.
    std::string_view text() const;
    bool boolean() const;
    double number() const;
    std::int64_t integer() const;

    // Opaque copy of the parser's element.
    std::array<std::byte, 16> element{};
};

struct JsonView::Member {
    std::string_view key;
    JsonView value;
};

// An object of a parsed reply with some top-level keys set to trees (the entity join): a key
// the object has takes its tree in its place, a new key is appended, in the order of `set`.
// The trees are not owned; rows of one page point at the same record.
struct JoinedObject {
    struct Set {
        const char* key = nullptr;  // the join's object key (a text of the program)
        const Json* value = nullptr;
        bool shared = false;  // the same tree stands in other rows too
        bool null = false;    // value is null (known without reading the tree)
        // For a shared tree: its number in the page, from 1, one number for one tree only (a
        // tree may have more than one); 0: none.
        std::uint32_t tree = 0;
    };
    // The keys set on one object, in room the page's JoinedSetStore gives it: the rows of a
    // page hold theirs side by side rather than in an allocation each.
    class Sets {
    public:
        Sets() = default;
        Sets(Set* at, std::size_t room) : at_(at), room_(static_cast<std::uint32_t>(room)) {}
        Set* begin() { return at_; }
        Set* end() { return at_ + size_; }
        const Set* begin() const { return at_; }
        const Set* end() const { return at_ + size_; }
        std::size_t size() const { return size_; }
        std::size_t room() const { return room_; }
        bool empty() const { return size_ == 0; }
        // Within the room it was given (the join gives room for every key it may set).
        void push_back(const Set& s) {
            if (size_ < room_) at_[size_++] = s;
        }

    private:
        Set* at_ = nullptr;
        std::uint32_t size_ = 0, room_ = 0;
    };
    JsonView object;
    Sets set;

    const Set* setFor(std::string_view key) const {
        for (const auto& s : set)
            if (s.key == key) return &s;
        return nullptr;
    }
    // The object as the tree road's join leaves it.
    Json toJson() const;
};

// Where the sets of a page's objects live: runs of room handed out in order, in blocks.
class JoinedSetStore {
public:
    // Room for `room` sets, kept as long as this store.
    JoinedObject::Sets take(std::size_t room);

private:
    static constexpr std::size_t kBlock = 4096;
    std::vector<std::unique_ptr<JoinedObject::Set[]>> blocks_;
    JoinedObject::Set* next_ = nullptr;
    std::size_t left_ = 0;
};

// One reply text, parsed once.
class ParsedReply {
public:
    explicit ParsedReply(std::string_view text);
    // Text with kPadding bytes of room after its end (pad) is parsed where it is; other text is
    // copied into the parser's own buffer first.
    explicit ParsedReply(const std::string& text);
    ~ParsedReply();
    ParsedReply(const ParsedReply&) = delete;
    ParsedReply& operator=(const ParsedReply&) = delete;

    // The parsed values do not point into the text: it may go once this is built.
    // False when the fast parser refused the text; read it with parseJsonLimited then.
    bool ok() const { return ok_; }
    JsonView root() const { return root_; }

    // The room the fast parser reads past the end of the text.
    static constexpr std::size_t kPadding = 64;
    // Gives the text that room (set to zero bytes), copying it only when it has too little.
    static void pad(std::string& text);

    // The fast parser's state; idle ones are reused by the next reply of the thread.
    struct Parser;
    // Lets the thread's idle parsers go (memory measurements).
    static void releaseIdleParsers();

private:
    void parse(std::string_view text, bool padded);

    std::unique_ptr<Parser> parser_;
    bool ok_ = false;
    JsonView root_;
};

} // namespace his
