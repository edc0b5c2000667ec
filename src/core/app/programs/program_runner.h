#pragma once

// Other programs of the workstation: run and awaited, or started detached. Programs are started
// directly with an argument list, never through a shell.

#include <functional>
#include <memory>
#include <string>

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace his {

// How a run program ended. A program that could not be started has started == false and the
// reason in error; a crash counts as exit code -1.
struct ProgramExit {
    bool started = false;
    int exitCode = -1;
    std::string error;
};

class ProgramRunner {
public:
    virtual ~ProgramRunner() = default;
    // Starts the program and waits until it has ended.
    virtual QCoro::Task<ProgramExit> run(QString program, QStringList arguments) = 0;
    // Starts the program on its own; false with the reason when it could not be started.
    virtual bool startDetached(const QString& program, const QStringList& arguments, std::string* error) = 0;
};

// QProcess: the program file must exist and be executable.
class ProcessProgramRunner : public ProgramRunner {
public:
    QCoro::Task<ProgramExit> run(QString program, QStringList arguments) override;
    bool startDetached(const QString& program, const QStringList& arguments, std::string* error) override;
};

// The process-wide runner (a ProcessProgramRunner until replaced).
ProgramRunner& programRunner();
// Replaces the runner; null restores the QProcess one.
void setProgramRunner(std::unique_ptr<ProgramRunner> runner);

// Ends the application with the exit code: the event loop stops and start-up does not go on.
// Tests replace what ending does.
void endProcess(int exitCode);
// Whether endProcess was called.
bool processEnding();
// Replaces what ending does (an empty function restores leaving the event loop) and clears the
// ending flag.
void setProcessEnder(std::function<void(int)> ender);

} // namespace his
