/*
 * Keeps a std::string in raw bytes and builds or destroys it by hand, so that absence needs no
 * separate flag where the library's layout allows. Constructors and assignments go through make,
 * markAbsent or reset, and readers ask has_value before touching the string. The two storage
 * layouts differ only in has_value, make, markAbsent and the flag member; the rest of the class is
 * the same for both.
 */
#pragma once

// A text that may be absent, as std::optional<std::string> reads and behaves, in the size of the
// string alone: records of a long page hold many of them.

#include <compare>
#include <concepts>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// libstdc++'s string starts with its data pointer, which is never null while the string lives: a
// null there marks the text absent. With another library a flag sits beside the string.
#if defined(__GLIBCXX__) && _GLIBCXX_USE_CXX11_ABI
#define HIS_OPTIONAL_TEXT_IN_STRING 1
#else
#define HIS_OPTIONAL_TEXT_IN_STRING 0
#endif

namespace his {

class OptionalText {
public:
    using value_type = std::string;

    OptionalText() noexcept { markAbsent(); }
    OptionalText(std::nullopt_t) noexcept { markAbsent(); }
    OptionalText(const std::string& value) { make(value); }
    OptionalText(std::string&& value) noexcept { make(std::move(value)); }
    // The pointer must not be null: null is not taken as absent, since std::string needs a real
    // text.
    OptionalText(const char* value) { make(value); }
    explicit OptionalText(std::string_view value) { make(value); }
    OptionalText(const std::optional<std::string>& value) {
        if (value) make(*value);
        else markAbsent();
    }
    OptionalText(std::optional<std::string>&& value) noexcept {
        if (value) make(std::move(*value));
        else markAbsent();
    }
    OptionalText(const OptionalText& o) {
        if (o) make(*o);
        else markAbsent();
    }
    // As std::optional: the moved-from text keeps a value (moved from) when it had one.
    OptionalText(OptionalText&& o) noexcept {
        // Only the characters move. The source's string object stays alive with a non-null data
        // pointer, so the source still reports a value until it is reset or assigned.
        if (o) make(std::move(*o));
        else markAbsent();
    }
    ~OptionalText() { reset(); }

    OptionalText& operator=(const OptionalText& o) {
        // Four cases: an absent source clears this text, two present ones assign string to string,
        // which can reuse the buffer and copes with self-assignment, and a present source over an
        // absent target must construct, as there is no string yet to assign to.
        if (!o) reset();
        else if (has_value()) text() = *o;
        else make(*o);
        return *this;
    }
    OptionalText& operator=(OptionalText&& o) noexcept {
        if (!o) reset();
        else if (has_value()) text() = std::move(*o);
        else make(std::move(*o));
        return *this;
    }
    OptionalText& operator=(std::nullopt_t) noexcept {
        reset();
        return *this;
    }
    // A value, or an optional text of another kind.
    template <class U>
        requires(!std::same_as<std::remove_cvref_t<U>, OptionalText> && std::constructible_from<OptionalText, U>)
    OptionalText& operator=(U&& value) {
        // Builds a temporary and move-assigns it, so the explicit string_view constructor also
        // serves assignment. Excluding OptionalText itself above keeps this from calling itself.
        return *this = OptionalText(std::forward<U>(value));
    }

    bool has_value() const noexcept {
#if HIS_OPTIONAL_TEXT_IN_STRING
        const void* data;
        // Copies the pointer's bytes out instead of reading through a cast, which is valid whether
        // or not a string lives in the storage.
        std::memcpy(&data, storage_, sizeof data);
        return data != nullptr;
#else
        return present_;
#endif
    }
    explicit operator bool() const noexcept { return has_value(); }

    // Unchecked, as are the arrow operators: the text must be present. Use value() for a check
    // that throws.
    const std::string& operator*() const& { return text(); }
    std::string& operator*() & { return text(); }
    std::string&& operator*() && { return std::move(text()); }
    const std::string* operator->() const { return &text(); }
    std::string* operator->() { return &text(); }
    const std::string& value() const& {
        if (!has_value()) throw std::bad_optional_access();
        return text();
    }
    std::string& value() & {
        if (!has_value()) throw std::bad_optional_access();
        return text();
    }
    std::string&& value() && {
        if (!has_value()) throw std::bad_optional_access();
        return std::move(text());
    }
    template <class U> std::string value_or(U&& fallback) const& {
        return has_value() ? text() : static_cast<std::string>(std::forward<U>(fallback));
    }
    template <class U> std::string value_or(U&& fallback) && {
        return has_value() ? std::move(text()) : static_cast<std::string>(std::forward<U>(fallback));
    }

    void reset() noexcept {
        if (!has_value()) return;
        // The destructor leaves the old pointer bytes behind, so the mark must follow it;
        // otherwise has_value would still find a string and it would be destroyed twice.
        text().~basic_string();
        markAbsent();
    }
    template <class... A> std::string& emplace(A&&... args) {
        // The old string is gone before the new one is built, so the arguments must not refer to
        // the text held here.
        reset();
        make(std::forward<A>(args)...);
        return text();
    }
    void swap(OptionalText& o) noexcept {
        // Goes through the moves above, so a present and an absent text trade places too: each
        // assignment resets or constructs as needed.
        OptionalText kept(std::move(o));
        o = std::move(*this);
        *this = std::move(kept);
    }

    // A copy (or the value moved out) for holders of a plain optional text.
    operator std::optional<std::string>() const& {
        return has_value() ? std::optional<std::string>(text()) : std::nullopt;
    }
    operator std::optional<std::string>() && {
        return has_value() ? std::optional<std::string>(std::move(text())) : std::nullopt;
    }

    friend bool operator==(const OptionalText& a, const OptionalText& b) {
        // Two absent texts are equal, while an absent one differs from an empty one.
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }
    friend bool operator==(const OptionalText& a, std::nullopt_t) { return !a; }
    friend bool operator==(const OptionalText& a, const std::optional<std::string>& b) {
        return a.has_value() == b.has_value() && (!a || *a == *b);
    }
    // Against a value: never equal while absent.
    template <class U>
        requires(!std::same_as<U, OptionalText> && std::convertible_to<const U&, std::string_view>)
    friend bool operator==(const OptionalText& a, const U& b) {
        return a && std::string_view(*a) == std::string_view(b);
    }
    // Absent before any value, as std::optional orders.
    friend std::strong_ordering operator<=>(const OptionalText& a, const OptionalText& b) {
        // With one side absent, false orders before true, so absent comes before even an empty
        // text; two absent ones are equal.
        if (!a || !b) return a.has_value() <=> b.has_value();
        return *a <=> *b;
    }

private:
    // Call only while no string lives in the storage: an existing one would be overwritten without
    // its destructor, leaking its buffer.
    template <class... A> void make(A&&... args) {
        new (storage_) std::string(std::forward<A>(args)...);
#if !HIS_OPTIONAL_TEXT_IN_STRING
        present_ = true;
#endif
    }
    void markAbsent() noexcept {
#if HIS_OPTIONAL_TEXT_IN_STRING
        // Clearing the leading pointer is enough, as has_value looks at nothing else.
        std::memset(storage_, 0, sizeof(void*));
#else
        present_ = false;
#endif
    }
    // The string was created inside a byte array, so launder is needed to reach it through the
    // array's address. Valid only while a text is present.
    std::string& text() { return *std::launder(reinterpret_cast<std::string*>(storage_)); }
    const std::string& text() const { return *std::launder(reinterpret_cast<const std::string*>(storage_)); }

    alignas(std::string) unsigned char storage_[sizeof(std::string)];
#if !HIS_OPTIONAL_TEXT_IN_STRING
    bool present_ = false;
#endif
};
#if HIS_OPTIONAL_TEXT_IN_STRING
// Fails the build if a member is added that would cost the size this layout exists to save.
static_assert(sizeof(OptionalText) == sizeof(std::string));
#endif

} // namespace his
