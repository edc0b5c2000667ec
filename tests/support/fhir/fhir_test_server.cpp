/*
 * Runs a node process as the FHIR server and ties its life to two pipes. The first call of
 * shared() starts it, and start() blocks until the child has printed its port; a failure leaves a
 * text that unavailableReason() returns. The child reads its standard input from the pipe whose
 * other end is input_, so stop() begins by closing that end and sends signals when the process
 * does not leave by itself. The destructor of the static server runs stop() at the program's end.
 */
#include "support/fhir/fhir_test_server.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/source_tree.h"

extern char** environ;

namespace his::test {
namespace {

constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kStopLimit = std::chrono::seconds(3);

std::string& reason() {
    static std::string text;
    return text;
}

// Reads from fd until "PORT n\n"; 0 on end of output, an error or the deadline.
int readPort(int fd) {
    // One deadline for the whole wait, so interrupted polls and partial lines do not extend it.
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    std::string seen;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return 0;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return 0;
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        seen.append(buffer, static_cast<std::size_t>(n));
        const auto line = seen.find("PORT ");
        if (line == std::string::npos) continue;
        const auto end = seen.find('\n', line);
        // Without the newline the number may be cut off: "PORT 41" could be the beginning of "PORT
        // 41873".
        if (end == std::string::npos) continue;
        return std::atoi(seen.c_str() + line + 5);
    }
}

bool waitExit(int pid, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        const int done = ::waitpid(pid, &status, WNOHANG);
        // ECHILD means there is no such child to wait for any more, which counts as ended.
        if (done == pid || (done < 0 && errno == ECHILD)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

FhirTestServer* FhirTestServer::shared() {
    // The initialiser runs once, also under concurrent first calls; a failed start leaves null and
    // is not tried again.
    static std::unique_ptr<FhirTestServer> server = [] {
        std::unique_ptr<FhirTestServer> started(new FhirTestServer());
        reason() = started->start();
        if (!reason().empty()) started.reset();
        return started;
    }();
    return server.get();
}

const std::string& FhirTestServer::unavailableReason() { return reason(); }

bool FhirTestServer::required() {
    const char* ci = std::getenv("CI");
    return ci && *ci && std::strcmp(ci, "false") != 0 && std::strcmp(ci, "0") != 0;
}

std::string FhirTestServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/fhir"; }

std::string FhirTestServer::start() {
    const std::filesystem::path folder = sourceTreePath("tests/support/fhir");
    if (!std::filesystem::exists(folder / "node_modules/@medplum/fhir-router/package.json"))
        return "the server's packages are not installed (scripts/install-deps runs npm ci in tests/support/fhir)";
    int in[2], out[2];
    // Close-on-exec keeps the parent's pipe ends out of the child; had it a copy of in[1], its
    // input would stay open after stop() closes ours. The dup2 copies below lose the flag and
    // survive the exec.
    if (::pipe2(in, O_CLOEXEC) != 0) return std::string("no pipe: ") + std::strerror(errno);
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return std::string("no pipe: ") + std::strerror(errno);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    const std::string script = (folder / "server.mjs").string();
    // Pages of five: the seeds' searches run over several pages.
    std::string node = "node", scriptArg = script, pageSize = "--page-size", five = std::to_string(kPageSize);
    char* argv[] = {node.data(), scriptArg.data(), pageSize.data(), five.data(), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, "node", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // With the child's ends closed here, readPort sees the end of output when the child dies.
    input_ = in[1];
    output_ = out[0];
    if (spawned != 0) {
        stop();
        return std::string("node could not be started: ") + std::strerror(spawned);
    }
    // Set before the wait for the port, so that stop() can end a child that printed none.
    pid_ = pid;
    port_ = readPort(output_);
    if (port_ <= 0) {
        stop();
        return "node " + script + " printed no \"PORT n\" line (is node 20.19 or later installed?)";
    }
    return {};
}

void FhirTestServer::stop() {
    // The end comes in three steps, each given kStopLimit: closed input, SIGTERM, SIGKILL. The
    // fields go back to -1 so that the destructor's call after a failed start does nothing.
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (pid_ > 0) {
        if (!waitExit(pid_, kStopLimit)) {
            ::kill(pid_, SIGTERM);
            if (!waitExit(pid_, kStopLimit)) {
                ::kill(pid_, SIGKILL);
                (void)waitExit(pid_, kStopLimit);
            }
        }
    }
    pid_ = -1;
    if (output_ >= 0) ::close(output_);
    output_ = -1;
}

FhirTestServer::~FhirTestServer() { stop(); }

} // namespace his::test
