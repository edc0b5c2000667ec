/*
 * Passes each message to the one installed sink, held as a function-local pointer that install and
 * uninstall change.
 */
#include "core/base/notifier.h"

namespace his::Notifier {

namespace {
INotifier*& notifierSink() {
    static INotifier* sink = nullptr;
    return sink;
}
} // namespace

void install(INotifier* sink) { notifierSink() = sink; }

void uninstall(INotifier* sink) {
    // A late uninstall from a sink that has already been replaced leaves its successor in place,
    // so replacement and teardown may overlap.
    if (notifierSink() == sink) notifierSink() = nullptr;
}

INotifier* installed() { return notifierSink(); }

void error(const QString& description, const QStringList& messages) {
    if (auto* s = notifierSink()) s->error(description, messages);
}
void success(const QString& description) {
    if (auto* s = notifierSink()) s->success(description);
}
void info(const QString& description) {
    if (auto* s = notifierSink()) s->info(description);
}
void warning(const QString& description) {
    if (auto* s = notifierSink()) s->warning(description);
}

} // namespace his::Notifier
