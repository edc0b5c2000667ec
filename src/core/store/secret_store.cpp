/*
 * Carries out reads, writes and removals of secrets as coroutines, either through a credential
 * backend or on a map in memory. For the backend, a small closure describes the call,
 * CredentialCall starts it when awaited and resumes the coroutine with the answer, and statusOf
 * translates the status for the caller. The map version finishes within the call itself.
 */
#include "core/store/secret_store.h"

#include <coroutine>
#include <functional>
#include <utility>

#include <QString>

#include "core/store/credential_backend.h"

namespace his {

KeychainSecretStore::KeychainSecretStore(std::string service) : service_(std::move(service)) {}

// Named rather than anonymous: the coroutine frames hold it.
namespace secret_store_detail {

// Resumes with the credential store's answer to one call, or at once with the reason the
// store's plugin is not there.
class CredentialCall {
public:
    using Start = std::function<void(CredentialBackend&, CredentialBackend::Done)>;
    // Needs answer_ declared before backend_: members are built in that order, and
    // credentialBackend writes its reason into answer_.error.
    explicit CredentialCall(Start start) : start_(std::move(start)), backend_(credentialBackend(&answer_.error)) {
        if (!backend_) {
            answer_.status = CredentialAnswer::Status::Unavailable;
            answer_.error = QStringLiteral("no credential store: ") + answer_.error;
        }
    }
    // Without a backend the coroutine goes straight to await_resume, so start_ is not run on a
    // null pointer.
    bool await_ready() const noexcept { return !backend_; }
    // An answer given while the call starts goes on without suspending.
    bool await_suspend(std::coroutine_handle<> waiting) {
        waiting_ = waiting;
        // Tells the callback that start_ is still running. Resuming from inside it could end the
        // co_await and destroy this object while await_suspend still uses it.
        starting_ = true;
        start_(*backend_, [this](const CredentialAnswer& answer) {
            answer_ = answer;
            answered_ = true;
            if (!starting_) waiting_.resume();
        });
        starting_ = false;
        // False continues the coroutine at once with the answer already there; true leaves it
        // suspended until the callback resumes it.
        return !answered_;
    }
    CredentialAnswer await_resume() { return std::move(answer_); }

private:
    Start start_;
    CredentialAnswer answer_;
    CredentialBackend* backend_;
    std::coroutine_handle<> waiting_;
    bool starting_ = false;
    bool answered_ = false;
};

// The three calls, made here so that no closure of their own stays in the coroutine frames.
CredentialCall::Start readCall(QString service, QString name) {
    // Captured by value, so the strings live as long as the closure that CredentialCall keeps.
    return [service, name](CredentialBackend& backend, CredentialBackend::Done done) {
        backend.read(service, name, std::move(done));
    };
}

CredentialCall::Start writeCall(QString service, QString name, QString text) {
    return [service, name, text](CredentialBackend& backend, CredentialBackend::Done done) {
        backend.write(service, name, text, std::move(done));
    };
}

CredentialCall::Start removeCall(QString service, QString name) {
    return [service, name](CredentialBackend& backend, CredentialBackend::Done done) {
        backend.remove(service, name, std::move(done));
    };
}

// Whatever is neither Ok nor NotFound ends as Unavailable.
SecretStatus statusOf(CredentialAnswer::Status status) {
    switch (status) {
    case CredentialAnswer::Status::Ok: return SecretStatus::Ok;
    case CredentialAnswer::Status::NotFound: return SecretStatus::NotFound;
    case CredentialAnswer::Status::Unavailable: break;
    }
    return SecretStatus::Unavailable;
}

} // namespace secret_store_detail

QCoro::Task<SecretRead> KeychainSecretStore::read(std::string key) {
    using namespace secret_store_detail;
    // The temporary CredentialCall lives until the whole co_await expression ends, so the
    // callback's pointer to it stays valid during the suspension.
    const CredentialAnswer answer =
        co_await CredentialCall(readCall(QString::fromStdString(service_), QString::fromStdString(key)));
    SecretRead result;
    result.status = secret_store_detail::statusOf(answer.status);
    // The value is filled for Ok alone; a missing key leaves it empty and is told apart by the
    // status.
    if (result.status == SecretStatus::Ok) result.value = answer.text.toStdString();
    else result.error = answer.error.toStdString();
    co_return result;
}

QCoro::Task<SecretStatus> KeychainSecretStore::write(std::string key, std::string value) {
    using namespace secret_store_detail;
    const CredentialAnswer answer = co_await CredentialCall(
        writeCall(QString::fromStdString(service_), QString::fromStdString(key), QString::fromStdString(value)));
    co_return secret_store_detail::statusOf(answer.status);
}

QCoro::Task<SecretStatus> KeychainSecretStore::remove(std::string key) {
    using namespace secret_store_detail;
    const CredentialAnswer answer =
        co_await CredentialCall(removeCall(QString::fromStdString(service_), QString::fromStdString(key)));
    const auto status = secret_store_detail::statusOf(answer.status);
    // A key that was not there is gone as wanted, so the interface counts it as success.
    co_return status == SecretStatus::NotFound ? SecretStatus::Ok : status;
}

QCoro::Task<SecretRead> MemorySecretStore::read(std::string key) {
    if (unavailable_) co_return SecretRead{SecretStatus::Unavailable, {}, "no credential service"};
    const auto it = entries_.find(key);
    if (it == entries_.end()) co_return SecretRead{SecretStatus::NotFound, {}, {}};
    co_return SecretRead{SecretStatus::Ok, it->second, {}};
}

QCoro::Task<SecretStatus> MemorySecretStore::write(std::string key, std::string value) {
    if (unavailable_) co_return SecretStatus::Unavailable;
    // Counts accepted writes, also those that repeat a value; refused writes and removals are not
    // counted.
    ++writes_;
    entries_[std::move(key)] = std::move(value);
    co_return SecretStatus::Ok;
}

QCoro::Task<SecretStatus> MemorySecretStore::remove(std::string key) {
    if (unavailable_) co_return SecretStatus::Unavailable;
    entries_.erase(key);
    co_return SecretStatus::Ok;
}

} // namespace his
