/*
 * Runs the two capture programs and turns their end into a toast and a result. Both runs take the
 * same path: check the visit id, build the single address argument, wait for the program and look
 * at its exit. The fingerprint is fetched under the key that was put into the address, so the
 * suffix "_finger" has to stay the same wherever it is written. Both runs catch std::exception and
 * return a plain failure.
 */
#include "core/app/programs/companion_programs.h"

#include <QStringList>

#include "core/app/programs/program_runner.h"
#include "core/app/session_repos.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/directory/registry_records.h"
#include "core/store/asset_root.h"
#include "core/store/env.h"
#include "core/store/translator.h"

namespace his {

namespace {
namespace HIS_LOCAL {

std::string withoutHttps(std::string address) {
    static constexpr std::string_view https = "https://";
    for (auto at = address.find(https); at != std::string::npos; at = address.find(https, at))
        address.erase(at, https.size());
    return address;
}

QStringList onlyArgument(const std::string& address) {
    QStringList arguments;
    arguments.append(QString::fromStdString(address));
    return arguments;
}

// The base64 text of the first item; empty when it holds none.
std::string firstContent(const std::vector<FileExamItem>& items) {
    // front() needs a non-empty list; both callers test for that first.
    return items.front().base64.value_or("");
}

void fingerPrintFailed(const std::string& reason) {
    diag::print("FINGER: " + reason);
    Notifier::error(translate("Failed_to_get_fingerprint_data"));
}

} // namespace HIS_LOCAL
} // namespace

// The id goes into the address unescaped, so "/", "?" or a blank must not get through: "12_a"
// passes, "12/a" does not. The ranges are ASCII, so letters of other alphabets are refused as
// well.
bool Helper::isCompanionKeyId(std::string_view visitId) {
    if (visitId.empty()) return false;
    for (char c : visitId) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '-' && c != '_') return false;
    }
    return true;
}

std::string Helper::companionAddress(std::string_view scheme, std::string_view key) {
    return std::string(scheme) + HIS_LOCAL::withoutHttps(Env::value("BASE_URL")) + "/file/exam/upload64/" +
           std::string(key);
}

QString Helper::endoscopyProgram() { return assetPath(QStringLiteral("assets/executable/endo-exe/Endoscopy.exe")); }

QString Helper::fingerPrintProgram() {
    return assetPath(QStringLiteral("assets/executable/finger-exe/FingerPrint.exe"));
}

QCoro::Task<bool> Helper::openEndoScopyExe(std::string visitId) {
    try {
        if (!isCompanionKeyId(visitId)) {
            diag::print("ENDO: the visit id is not an id: " + visitId);
            co_return false;
        }
        const std::string address = companionAddress("endosp://", visitId + "_endoscopy");
        const QString program = endoscopyProgram();
        diag::print("ENDO: " + address);
        diag::print("Platform: " + program.toStdString());
        const ProgramExit exit = co_await programRunner().run(program, HIS_LOCAL::onlyArgument(address));
        if (!exit.started) {
            diag::print("ENDO: " + exit.error);
            co_return false;
        }
        // A crash ends here too, as the QProcess runner reports it as -1. This case writes no
        // console line.
        if (exit.exitCode != 0) co_return false;
        Notifier::info(translate("Success"));
        co_return true;
    } catch (const std::exception& e) {
        diag::print(std::string("ENDO: ") + e.what());
        co_return false;
    }
}

QCoro::Task<std::optional<std::string>> Helper::getPatientFingerPrint(std::string visitId) {
    try {
        if (!isCompanionKeyId(visitId)) {
            HIS_LOCAL::fingerPrintFailed("the visit id is not an id: " + visitId);
            co_return std::nullopt;
        }
        const std::string address = companionAddress("finger://", visitId + "_finger");
        const ProgramExit exit = co_await programRunner().run(fingerPrintProgram(), HIS_LOCAL::onlyArgument(address));
        if (!exit.started || exit.exitCode != 0) {
            HIS_LOCAL::fingerPrintFailed(exit.started ? "exit code " + std::to_string(exit.exitCode) : exit.error);
            co_return std::nullopt;
        }
        // The toast reports the program's end; the image is fetched only afterwards, and a failed
        // fetch shows the error toast as well.
        Notifier::info(translate("Success"));
        const auto reply = co_await FileRepoImpl::instance().getBase64Items(visitId + "_finger");
        if (!reply.isSuccess || !reply.result) {
            HIS_LOCAL::fingerPrintFailed(reply.error.value_or("the image could not be fetched"));
            co_return std::nullopt;
        }
        // An empty list is an answer, not a failure, so it gives empty text rather than nothing.
        if (reply.result->empty()) co_return std::string();
        co_return HIS_LOCAL::firstContent(*reply.result);
    } catch (const std::exception& e) {
        HIS_LOCAL::fingerPrintFailed(e.what());
        co_return std::nullopt;
    }
}

// Only reads what is stored: no program runs and no toast is shown. Unlike in the capture above,
// an empty list gives nothing here.
QCoro::Task<std::optional<std::string>> Helper::getFingerPrint(std::string visitId) {
    const auto reply = co_await FileRepoImpl::instance().getBase64Items(visitId + "_finger");
    if (!reply.isSuccess || !reply.result || reply.result->empty()) co_return std::nullopt;
    co_return HIS_LOCAL::firstContent(*reply.result);
}

} // namespace his
