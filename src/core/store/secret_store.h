#pragma once

#include <map>
#include <memory>
#include <string>

#include <QCoroTask>

namespace his {

enum class SecretStatus { Ok, NotFound, Unavailable };

struct SecretRead {
    SecretStatus status = SecretStatus::NotFound;
    std::string value;
    std::string error;  // never holds the secret
};

// Where secrets (tokens) live; never a clear-text file.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    virtual QCoro::Task<SecretRead> read(std::string key) = 0;
    virtual QCoro::Task<SecretStatus> write(std::string key, std::string value) = 0;
    // Ok also when the key was not there.
    virtual QCoro::Task<SecretStatus> remove(std::string key) = 0;
};

// The operating system's credential store, under one service name, through the credential-store
// plugin (core/store/credential_backend.h), loaded at the first call; Unavailable without it.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(std::string service = "Qorvane HIS");
    QCoro::Task<SecretRead> read(std::string key) override;
    QCoro::Task<SecretStatus> write(std::string key, std::string value) override;
    QCoro::Task<SecretStatus> remove(std::string key) override;

private:
    std::string service_;
};

// Secrets in memory only: the test stand-in, scriptable to act as a missing credential service.
class MemorySecretStore : public SecretStore {
public:
    QCoro::Task<SecretRead> read(std::string key) override;
    QCoro::Task<SecretStatus> write(std::string key, std::string value) override;
    QCoro::Task<SecretStatus> remove(std::string key) override;

    void setUnavailable(bool unavailable) { unavailable_ = unavailable; }
    const std::map<std::string, std::string>& entries() const { return entries_; }
    int writeCount() const { return writes_; }

private:
    std::map<std::string, std::string> entries_;
    bool unavailable_ = false;
    int writes_ = 0;
};

} // namespace his
