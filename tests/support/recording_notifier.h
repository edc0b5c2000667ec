/*
 * Puts itself in place of the installed notifier, appends each message to one list in call order,
 * and hands the place back on destruction.
 */
#pragma once

// A notifier that records every call, installed for the lifetime of a scope (tests).

#include <vector>

#include "core/base/notifier.h"

namespace his::test {

class RecordingNotifier : public INotifier {
public:
    struct Entry {
        QString kind;  // "error", "success", "info", "warning"
        QString description;
        QStringList messages;
    };

    // The previous notifier is read before install() replaces it; it is not owned, so it must
    // outlive this object.
    RecordingNotifier() { previous_ = Notifier::installed(); Notifier::install(this); }
    ~RecordingNotifier() override { Notifier::uninstall(this); if (previous_) Notifier::install(previous_); }
    RecordingNotifier(const RecordingNotifier&) = delete;
    RecordingNotifier& operator=(const RecordingNotifier&) = delete;

    void error(const QString& d, const QStringList& m) override { entries.push_back({"error", d, m}); }
    void success(const QString& d) override { entries.push_back({"success", d, {}}); }
    void info(const QString& d) override { entries.push_back({"info", d, {}}); }
    void warning(const QString& d) override { entries.push_back({"warning", d, {}}); }

    // Only error() fills `messages`; the other kinds leave it empty.
    std::vector<Entry> entries;

private:
    INotifier* previous_ = nullptr;
};

} // namespace his::test
