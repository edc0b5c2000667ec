#pragma once

// The capture programs of the workstation. Each runs with one custom-scheme address that names
// where it uploads what it captured; the application then fetches the upload by the same key.

#include <optional>
#include <string>
#include <string_view>

#include <QCoroTask>
#include <QString>

namespace his::Helper {

// Whether a visit id may go into a companion address: letters, digits, "-" and "_" only.
bool isCompanionKeyId(std::string_view visitId);

// scheme + BASE_URL with every "https://" removed + "/file/exam/upload64/" + key.
std::string companionAddress(std::string_view scheme, std::string_view key);

// <asset root>/executable/endo-exe/Endoscopy.exe and .../finger-exe/FingerPrint.exe.
QString endoscopyProgram();
QString fingerPrintProgram();

// Runs the endoscopy program for the visit and waits for it: true when it ended with exit code 0
// (after the "Success" toast). A visit id outside the id alphabet or a program that cannot be
// started gives false after one console line.
QCoro::Task<bool> openEndoScopyExe(std::string visitId);

// Runs the fingerprint program for the visit, then fetches the captured image: its base64 text
// (empty when the server holds no content). Nothing, after the error toast
// "Failed_to_get_fingerprint_data", when the id is refused, the program cannot start, ends with
// another exit code or the image cannot be fetched.
QCoro::Task<std::optional<std::string>> getPatientFingerPrint(std::string visitId);

// The base64 content of the first file stored under visit id + "_finger": empty text when it
// has none, nothing when no file is stored or the list cannot be read.
QCoro::Task<std::optional<std::string>> getFingerPrint(std::string visitId);

} // namespace his::Helper
