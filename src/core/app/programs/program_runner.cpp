/*
 * Starts programs through QProcess and keeps two pieces of process-wide state: the runner in use
 * and the way the application ends. Both sit in function-local statics, created on first use, so
 * they do not depend on the order of static initialisation. The awaited and the detached start
 * share one check of the program file and so give the same reasons.
 */
#include "core/app/programs/program_runner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>

namespace his {

namespace {
namespace HIS_LOCAL {

// Why the file cannot be run, or empty when it can be tried.
std::string unrunnableReason(const QString& program) {
    const QFileInfo file(program);
    if (program.isEmpty()) return "no program is configured";
    if (!file.exists()) return "the program " + program.toStdString() + " does not exist";
    if (!file.isFile() || !file.isExecutable()) return "the program " + program.toStdString() + " cannot be run";
    return {};
}

std::unique_ptr<ProgramRunner>& runnerSlot() {
    static std::unique_ptr<ProgramRunner> runner;
    return runner;
}

struct Ending {
    std::function<void(int)> ender;
    bool ending = false;
};

Ending& ending() {
    static Ending state;
    return state;
}

} // namespace HIS_LOCAL
} // namespace

QCoro::Task<ProgramExit> ProcessProgramRunner::run(QString program, QStringList arguments) {
    ProgramExit out;
    // The reason doubles as the error: an empty one lets the start go on and leaves error empty
    // for a started program.
    out.error = HIS_LOCAL::unrunnableReason(program);
    if (!out.error.empty()) co_return out;
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    const bool started = co_await qCoro(process.get()).start(program, arguments);
    if (!started) {
        out.error = process->errorString().toStdString();
        co_return out;
    }
    out.started = true;
    // A short program may have ended before this line. Its finished signal would then be past and
    // waiting for it would not return, so the state is tested first.
    if (process->state() != QProcess::NotRunning) co_await qCoro(process.get(), &QProcess::finished);
    out.exitCode = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    co_return out;
}

bool ProcessProgramRunner::startDetached(const QString& program, const QStringList& arguments, std::string* error) {
    std::string reason = HIS_LOCAL::unrunnableReason(program);
    if (reason.empty() && !QProcess::startDetached(program, arguments))
        reason = "the program " + program.toStdString() + " could not be started";
    // error may be null; when given, it is written on success too, as empty text.
    if (error) *error = reason;
    return reason.empty();
}

ProgramRunner& programRunner() {
    auto& slot = HIS_LOCAL::runnerSlot();
    if (!slot) slot = std::make_unique<ProcessProgramRunner>();
    return *slot;
}

// The old runner is destroyed here, so a reference taken from programRunner() earlier must not be
// used afterwards.
void setProgramRunner(std::unique_ptr<ProgramRunner> runner) { HIS_LOCAL::runnerSlot() = std::move(runner); }

void endProcess(int exitCode) {
    auto& state = HIS_LOCAL::ending();
    // Set before the ender runs, so the ender already sees processEnding() as true.
    // QCoreApplication::exit() has no effect without a running event loop, so during start-up the
    // flag is what records the ending.
    state.ending = true;
    if (state.ender) state.ender(exitCode);
    else QCoreApplication::exit(exitCode);
}

bool processEnding() { return HIS_LOCAL::ending().ending; }

void setProcessEnder(std::function<void(int)> ender) {
    auto& state = HIS_LOCAL::ending();
    state.ender = std::move(ender);
    state.ending = false;
}

} // namespace his
