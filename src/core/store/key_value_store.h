#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

class QSettings;
class QString;

namespace his {

// A stored preference: a text or an integer. The kind is kept, so a value of the wrong kind
// reads as unreadable.
using PrefValue = std::variant<std::string, std::int64_t>;

// The platform's per-user key-value store. Writes update the in-memory copy at once and reach
// the disk later.
class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    // Nothing when absent or unreadable.
    virtual std::optional<PrefValue> read(std::string_view key) const = 0;
    virtual bool write(std::string_view key, const PrefValue& value) = 0;
    // True also when the key was not there.
    virtual bool remove(std::string_view key) = 0;
    virtual bool clear() = 0;
    // Pushes pending writes to disk.
    virtual bool flush() { return true; }
    // An entry that is there did not read (`key`, or what else did not): keeps a copy of the
    // stored file as it is now, before it is written over. Once per store; nothing where the
    // store has no file.
    virtual void keepCopy(std::string_view key) const { (void)key; }
};

// QSettings in INI format at an explicit file. Keys are hex-escaped (INI groups on "/", folds
// case on some platforms and mangles non-ASCII); values carry a kind tag ("s:" text, "i:" integer).
// A file that does not parse is moved aside to "<file>.bak-<UTC yyyyMMdd-HHmmss>" and a fresh
// one is started; a file with an entry that does not read (a key or value not written this way)
// is copied to such a name before anything is written.
class IniKeyValueStore : public KeyValueStore {
public:
    explicit IniKeyValueStore(const QString& filePath);
    ~IniKeyValueStore() override;

    // <app config folder>/preferences.ini
    static QString defaultPath();

    std::optional<PrefValue> read(std::string_view key) const override;
    bool write(std::string_view key, const PrefValue& value) override;
    bool remove(std::string_view key) override;
    bool clear() override;
    bool flush() override;
    void keepCopy(std::string_view key) const override;

private:
    std::unique_ptr<QSettings> settings_;
    QString path_;
    mutable bool copyKept_ = false;
};

// Keeps everything in memory (tests, and a fallback when no file can be written).
class MemoryKeyValueStore : public KeyValueStore {
public:
    MemoryKeyValueStore();
    ~MemoryKeyValueStore() override;
    std::optional<PrefValue> read(std::string_view key) const override;
    bool write(std::string_view key, const PrefValue& value) override;
    bool remove(std::string_view key) override;
    bool clear() override;
    // Makes every write and removal fail (tests of failure paths).
    void setFailWrites(bool fail) { failWrites_ = fail; }

private:
    struct Data;
    std::unique_ptr<Data> data_;
    bool failWrites_ = false;
};

} // namespace his
