#pragma once

// The record facility. A record declares its JSON keys once, in wire order, in `describe`;
// reading, writing and the JSON type checks follow from that table (see schema.h).
//
//   struct AllergyModel : BaseTableVoid {
//       HIS_RECORD(AllergyModel, BaseTableVoid)
//       std::optional<std::string> name;
//   };
//   // .cpp
//   void AllergyModel::describe(Schema<AllergyModel>& s) { s.field("name", &AllergyModel::name); }
//   HIS_RECORD_DEFAULTS(AllergyModel)
//
// A subclass's keys follow its base's. Hand-written fromJson/toJson (instead of
// HIS_RECORD_DEFAULTS) start from readFields/writeFields and add what a table cannot say.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/base/json.h"

namespace his {

template <class R> class Schema;

// A field of the wrong JSON type, a required key missing, or a date that does not parse.
class RecordReadError : public std::runtime_error {
public:
    RecordReadError(std::string record, std::string key, std::string expected, std::string actual);
    const std::string& record() const { return record_; }
    const std::string& key() const { return key_; }
    const std::string& expected() const { return expected_; }
    const std::string& actual() const { return actual_; }

private:
    std::string record_, key_, expected_, actual_;
};

// Base of every request body and of nearly every record.
class BaseBody {
public:
    virtual ~BaseBody() = default;
    virtual Json toJson() const = 0;

protected:
    BaseBody() = default;
    BaseBody(const BaseBody&) = default;
    BaseBody& operator=(const BaseBody&) = default;
    BaseBody(BaseBody&&) = default;
    BaseBody& operator=(BaseBody&&) = default;
};

// Copyable owning pointer for records that nest records of their own kind.
template <class T> class Boxed {
public:
    Boxed() : p_(std::make_unique<T>()) {}
    Boxed(T value) : p_(std::make_unique<T>(std::move(value))) {}
    Boxed(const Boxed& o) : p_(std::make_unique<T>(*o.p_)) {}
    Boxed(Boxed&&) noexcept = default;
    Boxed& operator=(const Boxed& o) {
        if (this != &o) p_ = std::make_unique<T>(*o.p_);
        return *this;
    }
    Boxed& operator=(Boxed&&) noexcept = default;
    T& operator*() { return *p_; }
    const T& operator*() const { return *p_; }
    T* operator->() { return p_.get(); }
    const T* operator->() const { return p_.get(); }

private:
    std::unique_ptr<T> p_;
};

// A record read once and held by every row that refers to it (the joined patient of a page's
// rows): a shared, unchangeable value that reads like std::optional<T>. A change goes through
// edit(), which copies the value first when others hold it too.
template <class T> class Shared {
public:
    Shared() = default;
    Shared(std::nullopt_t) {}
    Shared(T value) : p_(std::make_shared<T>(std::move(value))) {}
    Shared(const std::optional<T>& value) {
        if (value) p_ = std::make_shared<T>(*value);
    }
    Shared(std::optional<T>&& value) {
        if (value) p_ = std::make_shared<T>(std::move(*value));
    }
    Shared& operator=(std::nullopt_t) {
        p_.reset();
        return *this;
    }

    bool has_value() const { return p_ != nullptr; }
    explicit operator bool() const { return p_ != nullptr; }
    const T& operator*() const { return *p_; }
    const T* operator->() const { return p_.get(); }
    const T& value() const {
        if (!p_) throw std::bad_optional_access();
        return *p_;
    }
    template <class U> T value_or(U&& fallback) const {
        return p_ ? *p_ : static_cast<T>(std::forward<U>(fallback));
    }
    void reset() { p_.reset(); }
    template <class... A> T& emplace(A&&... args) {
        auto made = std::make_shared<T>(std::forward<A>(args)...);
        T& out = *made;
        p_ = std::move(made);
        return out;
    }
    // The value to change, this holder's own (an empty holder gets a default value); values are
    // made changeable, so the one holder may change its own.
    T& edit() {
        if (!p_) return emplace();
        if (p_.use_count() > 1) return emplace(*p_);
        return const_cast<T&>(*p_);
    }
    // A copy for holders of a plain optional value.
    operator std::optional<T>() const { return p_ ? std::optional<T>(*p_) : std::nullopt; }

    friend bool operator==(const Shared& a, std::nullopt_t) { return !a.p_; }
    friend bool operator==(const Shared& a, const Shared& b)
        requires requires(const T& x) { x == x; }
    {
        return a.p_ == b.p_ || (a.p_ && b.p_ && *a.p_ == *b.p_) || (!a.p_ && !b.p_);
    }

private:
    std::shared_ptr<const T> p_;
};

} // namespace his

// Declares the record's name, its field table and its reader and writer.
#define HIS_RECORD(Name, Base)                                                                     \
public:                                                                                            \
    using BaseRecord = Base;                                                                       \
    static constexpr const char* kRecordName = #Name;                                              \
    static void describe(::his::Schema<Name>& s);                                                  \
    static Name fromJson(const ::his::Json& json);                                                 \
    ::his::Json toJson() const;

// A record without a base record (BaseBody itself has no keys).
#define HIS_RECORD_ROOT(Name) HIS_RECORD(Name, void)

// A body that is only written: its field table and writer, no reader.
#define HIS_BODY(Name, Base)                                                                       \
public:                                                                                            \
    using BaseRecord = Base;                                                                       \
    static constexpr const char* kRecordName = #Name;                                              \
    static void describe(::his::Schema<Name>& s);                                                  \
    ::his::Json toJson() const override;

// A plain record that is only written (a part nested in a body): its field table and writer.
#define HIS_WRITTEN(Name, Base)                                                                    \
    HIS_TABLE(Name, Base)                                                                          \
    ::his::Json toJson() const;

// The field table alone, for records with hand-written readers and writers.
#define HIS_TABLE(Name, Base)                                                                      \
public:                                                                                            \
    using BaseRecord = Base;                                                                       \
    static constexpr const char* kRecordName = #Name;                                              \
    static void describe(::his::Schema<Name>& s);

// The writer of a body (or of a written record) straight from the field table.
#define HIS_BODY_DEFAULTS(Name)                                                                    \
    ::his::Json Name::toJson() const { return ::his::writeRecord(*this); }

// Reader and writer straight from the field table.
#define HIS_RECORD_DEFAULTS(Name)                                                                  \
    Name Name::fromJson(const ::his::Json& json) { return ::his::readRecord<Name>(json); }        \
    ::his::Json Name::toJson() const { return ::his::writeRecord(*this); }                       \
    [[maybe_unused]] static const bool hisTableReader##Name =                                      \
        ::his::markTableReader(typeid(Name), &::his::tableOf<Name>);
