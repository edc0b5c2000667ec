/*
 * Keeps a form's values as one flat JSON object, each key a node path with an optional "|" suffix,
 * and grows a template tree to fit such an object when it is loaded. The path helpers build a
 * key's base from the tree, the writers store values under that base, and getValues gives the
 * object its sending form. In the other direction, loadStored gives keys a leading slash and
 * passes each distinct base that has an index to loadBase, which appends the instances the tree
 * lacks. One load shares a single AbvIndex and Instances, and both must be told of each appended
 * node.
 */
#include "core/templates/value_map.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <QLoggingCategory>
#include <QStringList>
#include <QUuid>

#include "core/base/date_extensions.h"
#include "core/base/string_extensions.h"
#include "core/templates/template_records.h"

// The lines a load prints; off unless "his.templates.values.debug=true" is set.
Q_LOGGING_CATEGORY(valueMapLog, "his.templates.values", QtWarningMsg)

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr std::string_view kSuffixesOfRemoval[] = {"|terminology", "|code", "|value", "|ordinal"};
// Both spellings are listed because keys occur with and without a leading slash.
constexpr std::string_view kAuditKeys[] = {"/creatorUserId", "creatorUserId", "/dateCreated", "dateCreated"};

std::string keyOf(std::string_view path, std::string_view suffix) {
    std::string key;
    key.reserve(path.size() + suffix.size());
    key.append(path).append(suffix);
    return key;
}

// Overwrites the value of a key that exists, which then keeps its place in the object. A null
// `values` becomes an object here; another non-object type makes operator[] throw.
void put(Json& values, std::string_view path, std::string_view suffix, Json value) {
    values[keyOf(path, suffix)] = std::move(value);
}

// The first instance's -1 is index 0.
int instanceIndex(const TemplateElementChild& node) { return node.index < 0 ? 0 : node.index; }

// Positions of a list's keys, by key, by open addressing in one array: sized for the keys
// expected, it grows only past them. `keyAt(position)` gives a position's key; keys must not
// change while they are held.
template <class KeyAt> class PositionIndex {
public:
    // `expected` is a hint, not a bound. `keyAt` is kept for the life of the index and is called
    // on each comparison, so the list it reads must outlive the index.
    PositionIndex(std::size_t expected, KeyAt keyAt) : keyAt_(std::move(keyAt)) { resize(expected); }

    // Where a key is or would go.
    struct Probe {
        // Refers to the array as it was when probed; a fill that resizes makes it meaningless.
        std::size_t slot;
        // Kept so that fill need not hash the key again.
        std::uint32_t hash;
        std::optional<std::size_t> held;  // the position holding the key
    };
    // Changes nothing. A caller that finds the key missing must first put the key into its list
    // and then call fill, because fill may read the key back through keyAt.
    Probe probe(std::string_view key) const { return probe(key, hashOf(key)); }
    // Holds `position` in the free slot a probe found (the probe is spent).
    void fill(const Probe& free, std::size_t position) {
        // Counts the new key first. With 16 slots the limit is 10, so the 11th key resizes to 32
        // slots; the slot the probe found belongs to the old array, and the key is probed again.
        if (++held_ > limit_) {
            resize(held_);
            slots_[probe(keyAt_(position), free.hash).slot] = slot(free.hash, position);
            return;
        }
        slots_[free.slot] = slot(free.hash, position);
    }
    // Holds `position` unless its key is held; the position that holds the key.
    std::size_t add(std::size_t position) {
        const Probe at = probe(keyAt_(position));
        if (at.held) return *at.held;
        fill(at, position);
        return position;
    }

private:
    // Only 32 bits are kept, so that hash and position fit one 64-bit slot. Equal hashes do not
    // prove equal keys, which is why probe also compares the keys.
    static std::uint32_t hashOf(std::string_view key) {
        return static_cast<std::uint32_t>(std::hash<std::string_view>{}(key));
    }
    static std::uint64_t slot(std::uint32_t hash, std::size_t position) {
        // The 1 added to the position keeps the entry for position 0 from reading as a free slot,
        // even when its hash is 0. Positions must therefore stay below 2^32 - 1.
        return (std::uint64_t(hash) << 32) | std::uint64_t(position + 1);
    }
    Probe probe(std::string_view key, std::uint32_t hash) const {
        // Linear probing that wraps at the end of the array. It stops because the limit always
        // leaves free slots, and because no key is ever taken out, a free slot proves the key is
        // not held.
        for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
            const std::uint64_t s = slots_[i];
            if (s == 0) return {i, hash, std::nullopt};
            const std::size_t position = std::size_t(static_cast<std::uint32_t>(s)) - 1;  // the low half
            // The hash is compared first, so that a key is read from the list only when it is
            // likely to match.
            if (static_cast<std::uint32_t>(s >> 32) == hash && keyAt_(position) == key) return {i, hash, position};
        }
    }
    // Room for `keys` at two thirds full at most; the held slots move over.
    void resize(std::size_t keys) {
        // The size stays a power of two, which lets mask_ stand in for a modulo. For 10 keys, 10 +
        // 5 + 1 = 16 slots do; for 100 keys, 151 are needed, so the size becomes 256 and the limit
        // 170.
        std::size_t size = 16;
        while (size < keys + keys / 2 + 1) size <<= 1;
        std::vector<std::uint64_t> old(size, 0);
        old.swap(slots_);
        mask_ = size - 1;
        limit_ = size * 2 / 3;
        // The stored hash is enough to place a slot again, so no key is read; the held keys all
        // differ, so none needs comparing.
        for (const std::uint64_t s : old) {
            if (s == 0) continue;
            std::size_t i = static_cast<std::uint32_t>(s >> 32) & mask_;
            while (slots_[i] != 0) i = (i + 1) & mask_;
            slots_[i] = s;
        }
    }

    KeyAt keyAt_;
    std::vector<std::uint64_t> slots_;  // hash << 32 | position + 1; 0 is free
    std::size_t mask_ = 0;
    std::size_t limit_ = 0;
    std::size_t held_ = 0;
};

// Lets the type of a lambda be deduced, as loadStored needs for its `baseAt`.
template <class KeyAt> PositionIndex<KeyAt> positionIndex(std::size_t expected, KeyAt keyAt) {
    return PositionIndex<KeyAt>(expected, std::move(keyAt));
}

using Entries = std::vector<std::pair<const std::string, Json>>;

// Points at the vector itself and not at its elements, so positions stay readable when the vector
// grows.
struct EntryKey {
    const Entries* entries;
    std::string_view operator()(std::size_t position) const { return (*entries)[position].first; }
};

// Builds an object in the order of first writes; a later write of a key replaces its value in
// place. Holds at most `capacity` keys, so the entries never move.
class OrderedBuilder {
public:
    // The members initialise in the order they are declared: entries_ refers into out_, and at_
    // points to entries_, so that order must not change.
    explicit OrderedBuilder(std::size_t capacity)
        : out_(Json::object()), entries_(objectEntries(out_)), at_(capacity, EntryKey{&entries_}) {
        entries_.reserve(capacity);
    }
    void put(std::string key, Json value) {
        const auto probe = at_.probe(key);
        if (probe.held) {
            entries_[*probe.held].second = std::move(value);
            return;
        }
        // The entry goes in before fill, which may read its key back by position.
        entries_.emplace_back(std::move(key), std::move(value));
        at_.fill(probe, entries_.size() - 1);
    }
    // Ends the use of the builder: the object that entries_ refers to has been handed over.
    Json take() { return std::move(out_); }

private:
    Json out_;
    Entries& entries_;
    PositionIndex<EntryKey> at_;
};

// Throws when the JSON is not an object, so callers check is_object first.
const Entries& entriesOf(const Json& object) { return object.get_ref<const Json::object_t&>(); }

// `text` with every `from` replaced by `to`, into `out`.
void replaceAllInto(std::string& out, std::string_view text, std::string_view from, std::string_view to) {
    // `out` is cleared before `text` is read, so `text` must not be a view into `out`. `from` must
    // not be empty, or the search would never advance. Replaced text is not searched again.
    out.clear();
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
        out.append(text.substr(start, at - start)).append(to);
        start = at + from.size();
    }
    out.append(text.substr(start));
}

// The number of an index part (":12"); 0 when it does not read as one.
int indexNumber(std::string_view part) {
    // Drops the colon, so the part must not be empty. ":12" gives 12, while ":1a", ":" and a
    // number too large for int give 0.
    part.remove_prefix(1);
    int n = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
    return ec == std::errc() && end == part.data() + part.size() ? n : 0;
}

// A key up to its first "|".
std::string_view baseOf(std::string_view key) { return key.substr(0, key.find('|')); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isIndexPart(std::string_view part) { return part.starts_with(':'); }

std::string_view nameOfPart(std::string_view part) {
    const auto slash = part.rfind('/');
    return slash == std::string_view::npos ? part : part.substr(slash + 1);
}

// The first node of each abbreviation in depth-first order (as findChildByAbv finds it), with
// the span of its subtree in that order. Appending an instance inside the subtree of the node it
// copies changes no first node; any other append makes the index stale until it is built again.
class AbvIndex {
public:
    // A null tree is allowed; find then finds nothing. Nothing is walked until the first find.
    explicit AbvIndex(TemplateElement* tree) : tree_(tree) {}

    // `first` and `last` are depth-first numbers, both inclusive: a node is inside this subtree
    // when its own `first` lies between them. The numbers are those of the last build, so appended
    // nodes have none until the next one.
    struct Entry {
        TemplateElementChild* node = nullptr;
        int first = 0;
        int last = 0;
        int build = 0;  // spans of different builds do not compare
    };

    // Returns a copy, since a later rebuild clears entries_. The node pointer in the copy stays
    // good as long as the tree keeps that node.
    std::optional<Entry> find(std::string_view abv) {
        if (!tree_) return std::nullopt;
        if (stale_) rebuild();
        const auto at = byAbv_->probe(abv);
        if (!at.held) return std::nullopt;
        return entries_[*at.held].entry;
    }
    void appended(const Entry& under, const Entry& copied) {
        // A copy appended last under `under` comes after the node it copies when that node is
        // already inside `under`, so it cannot become the first of its abbreviation. A node from
        // outside may come later in the tree than its new copy, and the copy would then be the
        // first.
        if (under.build != copied.build || copied.first < under.first || copied.first > under.last) stale_ = true;
    }

private:
    // The abbreviation is kept beside its node, so that looking one up reads no node.
    struct Held {
        std::string abv;
        Entry entry;
    };
    struct AbvAt {
        const std::vector<Held>* entries;
        std::string_view operator()(std::size_t position) const { return (*entries)[position].abv; }
    };

    void rebuild() {
        entries_.clear();
        // clear keeps the vector's capacity, so a second build sizes its table by the first one's
        // entries.
        byAbv_.emplace(entries_.capacity(), AbvAt{&entries_});
        ++builds_;
        int order = 0;
        walk(tree_->childs, order);
        stale_ = false;
    }
    void walk(const TemplateNodes& nodes, int& order) {
        for (const TemplateNode& node : nodes) {
            if (!node) continue;
            // A position and not a pointer, because the walk below may add entries and move the
            // vector.
            std::optional<std::size_t> added;
            if (node->abv) {
                const auto at = byAbv_->probe(*node->abv);
                if (!at.held) {
                    // `last` starts as the node's own number and is set again once its children
                    // are numbered.
                    entries_.push_back(Held{*node->abv, Entry{node.get(), order, order, builds_}});
                    byAbv_->fill(at, entries_.size() - 1);
                    added = entries_.size() - 1;
                }
            }
            // Counts nodes without an abbreviation, and later ones with a repeated abbreviation,
            // so that spans cover them too. Null nodes take no number.
            ++order;
            walk(node->childs, order);
            // For a node numbered 4 with three descendants, order is 8 here and the span is 4 to
            // 7.
            if (added) entries_[*added].entry.last = order - 1;
        }
    }

    TemplateElement* tree_;
    bool stale_ = true;
    int builds_ = 0;
    std::vector<Held> entries_;
    std::optional<PositionIndex<AbvAt>> byAbv_;
};

// The instances each repeated node holds, by (node, abbreviation, index), read from its
// children the first time the node is met; open addressing in one growing array.
class Instances {
public:
    Instances() : slots_(64) {}

    bool holds(const TemplateElementChild& under, std::string_view abv, int index) {
        // No child can collide with the mark, because instanceIndex never gives less than 0. Since
        // the children are not read again, an instance appended afterwards is known only through
        // add.
        if (insert(Key{&under, {}, -1}))  // the node's mark: its children are read once
            for (const TemplateNode& child : under.childs)
                if (child && child->abv) insert(Key{&under, *child->abv, instanceIndex(*child)});
        return slots_[find(Key{&under, abv, index})].under != nullptr;
    }
    // `abv` must outlive the load: the abbreviation of a node of the tree.
    void add(const TemplateElementChild& under, std::string_view abv, int index) { insert(Key{&under, abv, index}); }

private:
    struct Key {
        const TemplateElementChild* under = nullptr;  // none: a free slot
        std::string_view abv;
        int index = 0;
        bool operator==(const Key&) const = default;
    };
    // Spreads the bits of x over the whole word. The slot is taken from the low bits alone, and
    // those vary little between the addresses of aligned nodes.
    static std::uint64_t mixed(std::uint64_t x) {
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ULL;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    }
    static std::size_t hashOf(const Key& k) {
        return mixed(std::hash<std::string_view>{}(k.abv) ^ mixed(reinterpret_cast<std::uintptr_t>(k.under)) ^
                     mixed(static_cast<std::uint64_t>(k.index) + 2));
    }
    // The slot holding the key, else the free slot where it would go.
    std::size_t find(const Key& k) const {
        // Works as a modulo only while the size is a power of two; it starts at 64 and only
        // doubles.
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hashOf(k) & mask;; i = (i + 1) & mask)
            if (slots_[i].under == nullptr || slots_[i] == k) return i;
    }
    bool insert(const Key& k) {
        const std::size_t at = find(k);
        if (slots_[at].under != nullptr) return false;
        slots_[at] = k;
        // Keeps the table at most two thirds full, so that find always meets a free slot: the 43rd
        // key gives 129 > 128 and doubles 64 slots to 128.
        if (++held_ * 3 > slots_.size() * 2) grow();
        return true;
    }
    void grow() {
        std::vector<Key> old(slots_.size() * 2);
        old.swap(slots_);
        for (const Key& k : old)
            if (k.under != nullptr) slots_[find(k)] = k;
    }

    std::vector<Key> slots_;
    std::size_t held_ = 0;
};

// Raises the counts and appends the instances one stored base names, walking its parts in order.
void loadBase(std::string_view base, AbvIndex& index, Instances& instances) {
    const std::vector<std::string> parts = StringExtensions::splitOpenEhrKeyByNumber(base);
    if (valueMapLog().isDebugEnabled()) {
        QStringList shown;
        for (const std::string& part : parts) shown << QString::fromStdString(part);
        qCDebug(valueMapLog).noquote() << "RESULTS" << shown.join(QStringLiteral(", "));
    }
    // The last node found with an index after it; instances named further along the base are
    // appended under this one.
    std::optional<AbvIndex::Entry> remembered;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (isIndexPart(parts[i])) continue;
        // The lookup goes by the last path segment alone and gives the first node with that
        // abbreviation, wherever it stands in the tree. Names the tree does not know are passed
        // over.
        const std::optional<AbvIndex::Entry> found = index.find(nameOfPart(parts[i]));
        if (!found) continue;
        if (i + 1 < parts.size() && isIndexPart(parts[i + 1])) {
            const int n = indexNumber(parts[i + 1]);
            // Counts are only raised here, so bases may come in any order: an index of 3 followed
            // by one of 1 leaves the count at 3 or more.
            if (n > found->node->count) found->node->count = n;
            remembered = found;
            continue;
        }
        // A name is copied only when an index stands directly before it and none directly after.
        // For the parts "/a", ":2", "/b", the first pass raises the count of a to at least 2, and
        // the last one appends a copy of b with index 2 under a.
        if (i == 0 || !isIndexPart(parts[i - 1]) || !remembered) continue;
        const int n = indexNumber(parts[i - 1]);
        // Index 0 is the instance the template already has, and an unreadable index also reads as
        // 0, so neither appends a node.
        if (n <= 0) continue;
        TemplateElementChild& under = *remembered->node;
        const std::string& abv = *found->node->abv;
        // Stops a second copy when the tree already has the instance, for example from an earlier
        // load into the same tree.
        if (instances.holds(under, abv, n)) continue;
        under.childs.push_back(std::make_shared<TemplateElementChild>(found->node->copyWithIndex(n)));
        // Both helpers must learn of the new node: without add a later base could append it again,
        // and without appended the index could go on giving a node that is no longer the first.
        instances.add(under, abv, n);
        index.appended(*remembered, *found);
    }
}

// "VALUE REMOVED EXTRA": for each base in the order of first appearance, the last key seen with it.
void logLastKeysOfBases(const Json& stored) {
    if (!valueMapLog().isDebugEnabled()) return;
    std::vector<std::string_view> order;
    std::unordered_map<std::string_view, std::string_view> last;
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const std::string_view key = it.key();
        const std::string_view base = baseOf(key);
        const auto [at, added] = last.insert_or_assign(base, key);
        if (added) order.push_back(base);
    }
    QStringList shown;
    for (const std::string_view base : order) shown << QString::fromUtf8(last[base].data(), qsizetype(last[base].size()));
    qCDebug(valueMapLog).noquote() << "VALUE REMOVED EXTRA" << shown.join(QStringLiteral(", "));
}

} // namespace HIS_LOCAL
} // namespace

namespace ValueMap {

// --- Paths

std::string nodePath(std::string_view prefix, const TemplateElementChild& parent, const TemplateElementChild& node) {
    // The index is taken from the node but written on its parent's part: under prefix "/a" with a
    // repeatable parent, node b with index 2 gives "/a:2/b", and with index -1 "/a:0/b". An empty
    // prefix takes no index and gives "/b".
    std::string path(prefix);
    if (!prefix.empty() && parent.isCanBeMultiple())
        path.append(":").append(std::to_string(HIS_LOCAL::instanceIndex(node)));
    path.append("/").append(node.abv.value_or(""));
    return path;
}

std::vector<std::string> leafPaths(std::string_view prefix, const TemplateElementChild& parent,
                                   const TemplateNodes& nodes) {
    // Depth first, in the order of the tree. Only nodes without children give a path, and null
    // nodes are skipped.
    std::vector<std::string> out;
    const std::function<void(std::string_view, const TemplateElementChild&, const TemplateNodes&)> walk =
        [&](std::string_view under, const TemplateElementChild& listing, const TemplateNodes& list) {
            for (const TemplateNode& node : list) {
                if (!node) continue;
                std::string path = nodePath(under, listing, *node);
                if (node->childs.empty()) out.push_back(std::move(path));
                else walk(path, *node, node->childs);
            }
        };
    walk(prefix, parent, nodes);
    return out;
}

void removeKeysOf(Json& values, const std::vector<std::string>& paths) {
    if (!values.is_object() || paths.empty()) return;
    // The views point into `paths`, so no path is copied. The whole base must match: "/a" removes
    // "/a" and "/a|code" but not "/a/b".
    const std::unordered_set<std::string_view> bases(paths.begin(), paths.end());
    // Rebuilding in one pass keeps the order of the remaining keys and avoids shifting the entries
    // for each key removed.
    Json kept = Json::object();
    auto& out = objectEntries(kept);
    for (auto& [key, value] : objectEntries(values)) {
        const std::string_view k = key;
        if (!bases.contains(k.substr(0, k.find('|')))) out.emplace_back(key, std::move(value));
    }
    values = std::move(kept);
}

std::string choiceKey(std::string_view path, int choice) {
    // Swaps the index nearest to the left of the last slash: "/a:1/c:3/b|code" with choice 2 gives
    // "/a:1/c:2/b|code". An index after the last slash is left alone, and a path with no index
    // before it comes back unchanged.
    const std::size_t slash = path.rfind('/');
    const std::size_t ownStart = slash == std::string_view::npos ? 0 : slash + 1;
    // The last ":" followed by a digit in the parent's part.
    for (std::size_t colon = ownStart; colon-- > 0;) {
        if (path[colon] != ':' || colon + 1 >= ownStart || !HIS_LOCAL::isDigit(path[colon + 1])) continue;
        std::size_t digitsEnd = colon + 1;
        while (digitsEnd < ownStart && HIS_LOCAL::isDigit(path[digitsEnd])) ++digitsEnd;
        std::string key(path.substr(0, colon + 1));
        key.append(std::to_string(choice)).append(path.substr(digitsEnd));
        return key;
    }
    return std::string(path);
}

// --- Repeats

int nextRepeatIndex(const TemplateElementChild& repeatable) {
    // Starts at 0, so the first instance's -1 still gives 1 as the next index. With indexes -1, 1
    // and 3 the result is 4: gaps are not filled, and no child's index is given twice.
    int largest = 0;
    for (const TemplateNode& child : repeatable.childs)
        if (child) largest = std::max(largest, child->index);
    return largest + 1;
}

int addRepeat(TemplateElementChild& repeatable, const TemplateElementChild& child) {
    const int index = nextRepeatIndex(repeatable);
    // The copy is complete before the list grows, so `child` may itself be one of the repeatable's
    // children.
    repeatable.childs.push_back(std::make_shared<TemplateElementChild>(child.copyWithIndex(index)));
    ++repeatable.count;
    return index;
}

TemplateNodes removeRepeat(TemplateElementChild& repeatable, std::string_view abv, int index) {
    TemplateNodes removed;
    std::erase_if(repeatable.childs, [&](const TemplateNode& child) {
        if (!child || HIS_LOCAL::instanceIndex(*child) != index || child->abv.value_or("") != abv) return false;
        // Sharing ownership keeps the node alive for the caller after it leaves the tree. Index 0
        // also matches a node whose index is -1.
        removed.push_back(child);
        return true;
    });
    --repeatable.count;
    return removed;
}

// --- Writers

std::string terminologyOf(const TemplateInput* input) {
    if (input && !input->inputs.empty() && input->inputs.front().terminology) return *input->inputs.front().terminology;
    return "external";
}

void writeText(Json& values, std::string_view path, std::string text) { HIS_LOCAL::put(values, path, "", std::move(text)); }

void writeTerminologyText(Json& values, std::string_view path, Json id, std::optional<std::string> diagnosis) {
    HIS_LOCAL::put(values, path, "|code", std::move(id));
    HIS_LOCAL::put(values, path, "|terminology", "external");
    // Without a diagnosis, a "|value" written earlier stays as it was.
    if (diagnosis) HIS_LOCAL::put(values, path, "|value", std::move(*diagnosis));
}

void writeCoded(Json& values, std::string_view path, std::string code, std::string label, std::string terminology) {
    HIS_LOCAL::put(values, path, "|terminology", std::move(terminology));
    HIS_LOCAL::put(values, path, "|code", std::move(code));
    HIS_LOCAL::put(values, path, "|value", std::move(label));
}

void writeFreeCoded(Json& values, std::string_view path, std::string text) {
    // The code is a new UUID on each call, so writing the same text twice gives two different
    // codes.
    writeCoded(values, path, QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString(), std::move(text),
               "external");
}

void writeValueSetChoice(Json& values, std::string_view path, const Json& item, std::string terminology) {
    // The first of two keys that is present and not null, else nullptr. When neither is there, the
    // suffix is not written and keeps what it held.
    const auto first = [&item](const char* a, const char* b) -> const Json* {
        if (!item.is_object()) return nullptr;
        for (const char* key : {a, b})
            if (const auto it = item.find(key); it != item.end() && !it->is_null()) return &*it;
        return nullptr;
    };
    HIS_LOCAL::put(values, path, "|terminology", std::move(terminology));
    if (const Json* code = first("code", "id")) HIS_LOCAL::put(values, path, "|code", *code);
    if (const Json* value = first("value", "his_value_mn")) HIS_LOCAL::put(values, path, "|value", *value);
}

void writeOrdinal(Json& values, std::string_view path, std::string code, std::string label, std::int64_t ordinal) {
    HIS_LOCAL::put(values, path, "|code", std::move(code));
    HIS_LOCAL::put(values, path, "|value", std::move(label));
    // Stays a JSON number, while the code and label are text.
    HIS_LOCAL::put(values, path, "|ordinal", ordinal);
}

void writeMagnitude(Json& values, std::string_view path, std::string magnitude,
                    const std::vector<std::string>& offeredUnits) {
    HIS_LOCAL::put(values, path, "|magnitude", std::move(magnitude));
    // A single offered unit is written at once, and no unit gives the text "null", not a JSON
    // null. With several, "|units" is left as it is until writeUnits is called.
    if (offeredUnits.size() == 1) writeUnits(values, path, offeredUnits.front());
    else if (offeredUnits.empty()) writeUnits(values, path, "null");
}

void writeUnits(Json& values, std::string_view path, std::string unit) {
    HIS_LOCAL::put(values, path, "|units", std::move(unit));
}

// The text as typed is kept under the front key even when it is no number, and getValues leaves
// that key out of what is sent. For "45" the numerator is "45", the denominator "100" and the bare
// path holds the number 0.45.
void writeProportion(Json& values, std::string_view path, std::string_view typed) {
    const std::string front = HIS_LOCAL::keyOf(path, std::string("|").append(kFrontKey));
    const std::optional<double> number = StringExtensions::toDecimal(typed);
    if (!number) {
        // Takes away what an earlier valid entry left, so that no old ratio stays beside the new
        // text.
        for (const std::string_view suffix : {"|type", "|denominator", "|numerator", ""})
            values.erase(HIS_LOCAL::keyOf(path, suffix));
        values[front] = std::string(typed);
        return;
    }
    HIS_LOCAL::put(values, path, "|type", "3");
    HIS_LOCAL::put(values, path, "|numerator", std::string(typed));
    HIS_LOCAL::put(values, path, "", *number / 100);
    values[front] = std::string(typed);
    HIS_LOCAL::put(values, path, "|denominator", "100");
}

void writeDate(Json& values, std::string_view path, const DateTime& date) {
    HIS_LOCAL::put(values, path, "", DateTimeFormatting::formatPattern(date, "yyyy-MM-dd"));
}

void writeDateTime(Json& values, std::string_view path, const DateTime& at) {
    HIS_LOCAL::put(values, path, "", DateTimeFormatting::formatPattern(at, "yyyy-MM-ddTHH:mm:ss"));
}

// Stores the day alone; the time of day in `at` is not kept.
void writeDefaultDateTime(Json& values, std::string_view path, const DateTime& at) { writeDate(values, path, at); }

void writeTime(Json& values, std::string_view path, const std::optional<DateTime>& at) {
    // No time is stored as empty text, so the key stays in the object.
    HIS_LOCAL::put(values, path, "", at ? DateTimeFormatting::formatPattern(*at, "HH:mm") : std::string());
}

void writeDuration(Json& values, std::string_view path, std::string_view duration) {
    // Adds the leading "P" itself: "1D" is stored as "P1D".
    HIS_LOCAL::put(values, path, "", std::string("P").append(duration));
}

void writeBoolean(Json& values, std::string_view path, bool value) {
    // Stored as text, not as a JSON boolean.
    HIS_LOCAL::put(values, path, "", value ? "true" : "false");
}

void writeIdentifier(Json& values, std::string_view path, std::string id, std::string type, std::string issuer,
                     std::string assigner) {
    HIS_LOCAL::put(values, path, "|id", std::move(id));
    HIS_LOCAL::put(values, path, "|type", std::move(type));
    HIS_LOCAL::put(values, path, "|issuer", std::move(issuer));
    HIS_LOCAL::put(values, path, "|assigner", std::move(assigner));
}

void writeReferenceRange(Json& values, std::string_view path, std::string lower, std::string higher) {
    HIS_LOCAL::put(values, path, "|lower", std::move(lower));
    HIS_LOCAL::put(values, path, "|higher", std::move(higher));
}

void writeTransition(Json& values, std::string_view path, std::string code, std::string label,
                     std::string terminology) {
    // The keys carry two suffixes, such as "|value|code". Their base still ends at the first "|",
    // so removeKeysOf finds them by the plain path.
    writeCoded(values, HIS_LOCAL::keyOf(path, "|value"), std::move(code), std::move(label), std::move(terminology));
}

void writeUploadedFile(Json& values, std::string_view path, std::string_view baseUrl, std::string_view storedName,
                       std::string_view pickedName) {
    const std::size_t dot = pickedName.rfind('.');
    // A name without a dot counts as an extension as a whole. "scan.png" gives "image/png";
    // "scan.pdf" gives "application/pdf" and an address ending in "/pdf".
    const std::string_view extension = dot == std::string_view::npos ? pickedName : pickedName.substr(dot + 1);
    const bool pdf = extension == "pdf";
    std::string address(baseUrl);
    address.append("/file/file/").append(storedName);
    if (pdf) address.append("/pdf");
    HIS_LOCAL::put(values, path, "", std::move(address));
    HIS_LOCAL::put(values, path, "|mediaType", pdf ? std::string("application/pdf") : "image/" + std::string(extension));
}

void removeValue(Json& values, std::string_view path) {
    values.erase(std::string(path));
    // Removes just the listed suffixes; others, such as "|units", stay. removeKeysOf clears a base
    // with every suffix.
    for (const std::string_view suffix : HIS_LOCAL::kSuffixesOfRemoval) values.erase(HIS_LOCAL::keyOf(path, suffix));
}

// --- Sending and loading

Json getValues(const Json& values) {
    if (!values.is_object()) return Json::object();
    const HIS_LOCAL::Entries& entries = HIS_LOCAL::entriesOf(values);
    auto byKey = HIS_LOCAL::positionIndex(entries.size(), HIS_LOCAL::EntryKey{&entries});
    // All keys must be held before the pass below, since an instance 1 may stand after its
    // instance 0.
    for (std::size_t i = 0; i < entries.size(); ++i) byKey.add(i);
    HIS_LOCAL::OrderedBuilder out(entries.size());
    std::string probe;
    for (const auto& [key, value] : entries) {
        if (key.find(kFrontKey) != std::string::npos) continue;
        if (key.find(':') == std::string::npos) {
            out.put(key, value);
            continue;
        }
        // An index 0 is sent only when the same key with 1 in its place has a value. "/a:0/b"
        // stays as it is beside a non-null "/a:1/b", and alone it is sent as "/a/b". Every ":0" in
        // a key is changed at once, so "/a:0/b:0" looks for "/a:1/b:1".
        HIS_LOCAL::replaceAllInto(probe, key, ":0", ":1");
        const auto further = byKey.probe(probe).held;
        if (further && !entries[*further].second.is_null()) {
            out.put(key, value);
        } else {
            HIS_LOCAL::replaceAllInto(probe, key, ":0", "");
            // The shortened key may equal one already written; the later value then wins, in the
            // earlier one's place.
            out.put(probe, value);
        }
    }
    return out.take();
}

void removeAuditKeys(Json& values) {
    if (!values.is_object()) return;
    for (const std::string_view key : HIS_LOCAL::kAuditKeys) values.erase(std::string(key));
}

bool sendsTheSame(const Json& a, const Json& b) {
    const auto prepared = [](const Json& values) {
        // The slash is added first, so that keys differing only in it compare as equal.
        Json slashed = Json::object();
        if (values.is_object())
            for (auto it = values.begin(); it != values.end(); ++it) slashed[withLeadingSlash(it.key())] = *it;
        Json sent = getValues(slashed);
        removeAuditKeys(sent);
        return sent;
    };
    return sameEntries(prepared(a), prepared(b));
}

bool sameEntries(const Json& a, const Json& b) {
    if (!a.is_object() || !b.is_object() || a.size() != b.size()) return false;
    // Order does not matter here, unlike with == on objects that keep their order. Going through
    // `a` alone is enough: the sizes match and keys are unique, so a key only in `b` would mean
    // one missing from it.
    for (auto it = a.begin(); it != a.end(); ++it) {
        const auto other = b.find(it.key());
        if (other == b.end() || *other != *it) return false;
    }
    return true;
}

Json loadStored(const Json& stored, TemplateElement* tree, bool handBuilt) {
    // Returned as it is: keys get no slash, and the tree is not touched.
    if (handBuilt) return stored;
    if (!stored.is_object()) return Json::object();
    HIS_LOCAL::logLastKeysOfBases(stored);
    const HIS_LOCAL::Entries& entries = HIS_LOCAL::entriesOf(stored);
    // Keys without a "/" of their own stay distinct once they have one: no key can meet another.
    const bool slashed = std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.first.starts_with('/'); });
    // With mixed spellings, "a" and "/a" both become "/a", so the builder has to merge them and
    // the later value wins. Otherwise the keys are appended to `plain` without any lookup.
    HIS_LOCAL::OrderedBuilder out(slashed ? entries.size() : 0);
    Json plain = Json::object();
    if (!slashed) objectEntries(plain).reserve(entries.size());
    const auto baseAt = [&entries](std::size_t i) { return HIS_LOCAL::baseOf(entries[i].first); };
    // Holds the position of the first key of each walked base; the keys it reads are those of
    // `stored`, before a slash is added.
    auto walked = HIS_LOCAL::positionIndex(entries.size(), baseAt);
    HIS_LOCAL::AbvIndex index(tree);
    HIS_LOCAL::Instances instances;
    std::string_view previous;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& key = entries[i].first;
        if (slashed) out.put(withLeadingSlash(key), entries[i].second);
        else objectEntries(plain).emplace_back(withLeadingSlash(key), entries[i].second);
        const std::string_view base = HIS_LOCAL::baseOf(key);
        // A run of keys with one base, such as "/a:1/b|code" and "/a:1/b|value", is caught by
        // `previous` without hashing. Bases without an index name no extra instance.
        if (!tree || base == previous || base.find(':') == std::string_view::npos) continue;
        previous = base;
        // add gives back `i` only when no earlier key had this base, so each base is walked once
        // even when its keys are scattered.
        if (walked.add(i) == i) HIS_LOCAL::loadBase(base, index, instances);
    }
    return slashed ? out.take() : plain;
}

// --- Key forms

std::string withLeadingSlash(std::string_view key) {
    return key.starts_with('/') ? std::string(key) : std::string("/").append(key);
}

std::string withoutLeadingSlash(std::string_view key) {
    return std::string(key.starts_with('/') ? key.substr(1) : key);
}

Json withoutLeadingSlashes(const Json& values) {
    if (!values.is_object()) return Json::object();
    HIS_LOCAL::OrderedBuilder out(values.size());
    // "a" and "/a" meet in one key here; the later value wins.
    for (auto it = values.begin(); it != values.end(); ++it) out.put(withoutLeadingSlash(it.key()), *it);
    return out.take();
}

std::string lastSegment(std::string_view key) {
    // The suffix stays on: "/a/b|code" gives "b|code".
    const std::size_t slash = key.rfind('/');
    return std::string(slash == std::string_view::npos ? key : key.substr(slash + 1));
}

Json collapsedToLastSegments(const Json& values) {
    if (!values.is_object()) return Json::object();
    HIS_LOCAL::OrderedBuilder out(values.size());
    // Keys from different branches can share a last segment: "/a/x" and "/b/x" both become "x",
    // which keeps the first one's place and the last one's value.
    for (auto it = values.begin(); it != values.end(); ++it) out.put(lastSegment(it.key()), *it);
    return out.take();
}

} // namespace ValueMap
} // namespace his
