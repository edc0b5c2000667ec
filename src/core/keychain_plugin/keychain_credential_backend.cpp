// The credential-store plugin (libhis_keychain.so): the operating system's credential store
// through QtKeychain. It knows nothing of the program but core/store/credential_backend.h.
#include <qt6keychain/keychain.h>

#include "core/store/credential_backend.h"

namespace his {
namespace {

// Only a missing entry is told apart. Every other failure, a denied access for example, becomes
// Unavailable, so NotFound means that the store did answer.
CredentialAnswer::Status statusOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError: return CredentialAnswer::Status::Ok;
    case QKeychain::EntryNotFound: return CredentialAnswer::Status::NotFound;
    default: return CredentialAnswer::Status::Unavailable;
    }
}

// Starts a job that deletes itself once `done` has its answer.
template <class Job, class Read>
void run(Job* job, const QString& key, CredentialBackend::Done done, Read read) {
    // The job frees itself after finishing, so nobody holds or deletes the pointer that the
    // callers create with new.
    job->setAutoDelete(true);
    job->setKey(key);
    // The connection is made before start() so that the answer cannot be missed.
    QObject::connect(job, &QKeychain::Job::finished, job, [done = std::move(done), read](QKeychain::Job* finished) {
        CredentialAnswer answer;
        answer.status = statusOf(finished->error());
        // The reader runs only on success; after a failure the text stays unset and the error
        // string is filled instead.
        if (answer.status == CredentialAnswer::Status::Ok) answer.text = read(finished);
        else answer.error = finished->errorString();
        done(answer);
    });
    job->start();
}

QString nothingRead(QKeychain::Job*) { return QString(); }

class KeychainCredentialBackend : public CredentialBackend {
public:
    void read(const QString& service, const QString& key, Done done) override {
        run(new QKeychain::ReadPasswordJob(service), key, std::move(done),
            [](QKeychain::Job* job) { return static_cast<QKeychain::ReadPasswordJob*>(job)->textData(); });
    }
    void write(const QString& service, const QString& key, const QString& text, Done done) override {
        auto* job = new QKeychain::WritePasswordJob(service);
        // The text has to be set before run(), which starts the job.
        job->setTextData(text);
        run(job, key, std::move(done), nothingRead);
    }
    void remove(const QString& service, const QString& key, Done done) override {
        run(new QKeychain::DeletePasswordJob(service), key, std::move(done), nothingRead);
    }
};

} // namespace
} // namespace his

extern "C" __attribute__((visibility("default"))) his::CredentialBackend* hisCredentialBackend() {
    // One backend serves every call and belongs to the plugin, so the caller must not delete it. C
    // linkage keeps the symbol name unmangled for lookup by name.
    static his::KeychainCredentialBackend backend;
    return &backend;
}
