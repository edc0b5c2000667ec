#pragma once

// The operating system's credential store (QtKeychain, and libsecret with GIO behind it) lives in
// a plugin of its own, libhis_keychain.so beside the program, loaded at the first secret read or
// written: the program paints its first window without them. This header is all the plugin and
// the program share, so it holds only an abstract class over Qt's value types.

#include <functional>

#include <QString>

namespace his {

struct CredentialAnswer {
    enum class Status { Ok, NotFound, Unavailable };
    Status status = Status::NotFound;
    QString text;   // what was read
    QString error;  // the store's reason; never holds the secret
};

// One store's entries under one service name. Each call answers once through `done`, from the
// event loop.
class CredentialBackend {
public:
    using Done = std::function<void(const CredentialAnswer& answer)>;

    virtual ~CredentialBackend() = default;
    virtual void read(const QString& service, const QString& key, Done done) = 0;
    virtual void write(const QString& service, const QString& key, const QString& text, Done done) = 0;
    virtual void remove(const QString& service, const QString& key, Done done) = 0;
};

// The function the plugin exports, by this name: its backend, made once and kept by the plugin.
using CredentialBackendEntry = CredentialBackend* (*)();
inline constexpr char kCredentialBackendEntry[] = "hisCredentialBackend";

// The plugin's backend, loaded at the first call; null, with the reason in `error`, when the
// plugin is missing or does not load.
CredentialBackend* credentialBackend(QString* error = nullptr);

} // namespace his
