/*
 * Compares the version in version.txt with the one the update server offers and, when the offer is
 * newer, starts the updater and ends the process. One coroutine takes the steps in order: local
 * version, address check, request, comparison, repeat guard, start, store, delay, exit. A standard
 * exception from a step is printed and goes no further, so a failed check lets start-up go on. The
 * attempt file links one start to the next by keeping the pair of installed and offered versions.
 */
#include "core/app/update_check.h"
#include "core/net/plain_http.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include "core/app/programs/program_runner.h"
#include "core/base/json_parse.h"
#include "core/base/log.h"
#include "core/net/crud.h"
#include "core/store/env.h"

namespace his {

// Named rather than anonymous: the check's coroutine frame holds it.
namespace update_detail {
// A reply is deleted once its signals have been delivered.
struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};
} // namespace update_detail

namespace {
namespace HIS_LOCAL {

constexpr std::string_view kFailure = "⚠️ Шалгах явцад алдаа гарлаа: ";

// The components of a version text; nothing when one is not a whole decimal number.
std::optional<std::vector<std::string_view>> versionParts(std::string_view text) {
    // The parts are views into the caller's text, which has to outlive them.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        std::string_view part = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Rejects an empty text as well as "1..2" and "1.2.", where the part after the last dot is
        // empty.
        if (part.empty()) return std::nullopt;
        for (char c : part)
            if (c < '0' || c > '9') return std::nullopt;
        // Compared as numbers of any length: leading zeros do not count.
        while (part.size() > 1 && part.front() == '0') part.remove_prefix(1);
        parts.push_back(part);
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

// Expects digits without leading zeros, as versionParts gives them. The longer number is then the
// larger, so "10" beats "9" although it sorts before it as text, and no length can overflow.
int compareWhole(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a.compare(b) > 0 ? 1 : 0);
}

// Trimming matters: a line break at the end of the file would make the last component fail as a
// number.
QString readVersionFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString attemptText(const QString& installed, const std::string& latest) {
    return installed + u'\n' + QString::fromStdString(latest);
}

// A file that cannot be opened counts as no earlier attempt, so the update is started.
bool sameAttemptStored(const QString& path, const QString& attempt) {
    QFile file(path);
    return !path.isEmpty() && file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()) == attempt;
}

void storeAttempt(const QString& path, const QString& attempt) {
    if (path.isEmpty()) return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile replaces the target only on commit, so a failed write leaves the former attempt in
    // place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(attempt.toUtf8()) < 0 || !file.commit())
        diag::print("The update attempt could not be remembered: " + file.errorString().toStdString());
}

QNetworkRequest latestVersionRequest(const QUrl& url, std::chrono::milliseconds timeLimit) {
    QNetworkRequest request(url);
    // The limit counts time in which no data moves, not the length of the whole request.
    request.setTransferTimeout(int(timeLimit.count()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

// The latest version of a reply body: the text, or nothing after its console line. Throws on a
// body that is not a JSON object or a version that is not text.
std::optional<std::string> latestVersionOf(const QByteArray& body) {
    const Json reply = parseJsonOrThrow(std::string_view(body.constData(), std::size_t(body.size())));
    if (!reply.is_object()) throw std::runtime_error("the version reply is not a JSON object");
    const auto it = reply.find("latest_version");
    if (it == reply.end() || it->is_null()) {
        diag::print("❌ Шинэ хувилбарын мэдээлэл байхгүй байна.");
        return std::nullopt;
    }
    // Printed before the type check, so a value of the wrong type can be seen on the console ahead
    // of the failure.
    diag::print("🌐 Latest version: " + (it->is_string() ? it->get<std::string>() : it->dump()));
    if (!it->is_string()) throw std::runtime_error("latest_version is not text");
    return it->get<std::string>();
}

} // namespace HIS_LOCAL
} // namespace

UpdateCheckSettings UpdateCheckSettings::fromEnvironment() {
    UpdateCheckSettings s;
    s.applicationFolder = QCoreApplication::applicationDirPath();
    s.updateOrigin = QString::fromStdString(Env::value("UPDATE_URL"));
    const std::string updater = Env::value("UPDATER_PATH");
    s.updaterPath = updater.empty() ? QDir(s.applicationFolder).absoluteFilePath(QStringLiteral("../updater/qorvane-updater"))
                                    : QString::fromStdString(updater);
    s.attemptFile = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
                    QStringLiteral("/update-attempt.txt");
    return s;
}

// Compares from the left until two components differ. With "1.10" against "1.9.5" the first parts
// are equal and 10 is larger than 9, so the answer is true and the 5 is not looked at. When
// `latest` runs out first, as with "1.2" against "1.2.0", the answer is false.
std::optional<bool> isNewerVersion(std::string_view latest, std::string_view current) {
    const auto newer = HIS_LOCAL::versionParts(latest);
    const auto installed = HIS_LOCAL::versionParts(current);
    if (!newer || !installed) return std::nullopt;
    for (std::size_t i = 0; i < newer->size(); ++i) {
        if (i >= installed->size()) return true;
        const int order = HIS_LOCAL::compareWhole((*newer)[i], (*installed)[i]);
        if (order != 0) return order > 0;
    }
    return false;
}

// fromEnvironment can throw before the other overload has entered its own try block, so this one
// needs its own handler.
QCoro::Task<void> checkAndUpdate() {
    try {
        co_await checkAndUpdate(UpdateCheckSettings::fromEnvironment());
    } catch (const std::exception& e) {
        diag::print(std::string(HIS_LOCAL::kFailure) + e.what());
    }
}

// The settings are taken by value because the coroutine uses them after its suspensions, when a
// caller's object could be gone.
QCoro::Task<void> checkAndUpdate(UpdateCheckSettings settings) {
    try {
        const QString versionPath = QDir(settings.applicationFolder).absoluteFilePath(QStringLiteral("version.txt"));
        if (!QFile::exists(versionPath)) {
            diag::print("❌ version.txt олдсонгүй.");
            co_return;
        }
        const QString installed = HIS_LOCAL::readVersionFile(versionPath);
        diag::print("📦 Local version: " + installed.toStdString());

        const QUrl url(settings.updateOrigin + QStringLiteral("/main/public/version/latest"));
        // Tested before the request is built, so nothing is sent to an address that fails it.
        if (!secureOrLoopback(url))
            throw std::runtime_error("the update server address is not an https address: " +
                                     settings.updateOrigin.toStdString());
        std::unique_ptr<QNetworkReply, update_detail::LaterDeleter> reply(
            Crud::network().get(HIS_LOCAL::latestVersionRequest(url, settings.timeLimit)));
        co_await reply.get();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // No status at all means no HTTP answer arrived, as after a time-out or a refused
        // connection; only the reply's error text tells the reason.
        if (!status.isValid()) throw std::runtime_error(reply->errorString().toStdString());
        if (status.toInt() != 200) {
            diag::print("❌ Шинэчлэлийн JSON олдсонгүй.");
            co_return;
        }
        const auto latest = HIS_LOCAL::latestVersionOf(reply->readAll());
        if (!latest) co_return;
        const auto newer = isNewerVersion(*latest, installed.toStdString());
        if (!newer) throw std::runtime_error("a version component is not a whole number");
        if (!*newer) {
            diag::print("✅ Та хамгийн сүүлийн хувилбарыг ашиглаж байна.");
            co_return;
        }
        const QString attempt = HIS_LOCAL::attemptText(installed, *latest);
        // Breaks a restart loop: if the updater ran but version.txt still reads 1.2, the stored
        // pair 1.2 and 1.3 matches and the program starts normally. An offer of 1.4 makes a
        // different pair and is tried.
        if (HIS_LOCAL::sameAttemptStored(settings.attemptFile, attempt)) {
            diag::print("The update to " + *latest + " was started before and version.txt still reads " +
                        installed.toStdString() + "; start-up goes on.");
            co_return;
        }
        diag::print("🚀 Updater ажиллуулж байна: " + settings.updaterPath.toStdString());
        std::string error;
        if (!programRunner().startDetached(settings.updaterPath, QStringList(), &error)) throw std::runtime_error(error);
        // Stored only after the updater has started; stored earlier, a failed start would block
        // the same update on the next run.
        HIS_LOCAL::storeAttempt(settings.attemptFile, attempt);
        // Suspends the coroutine rather than blocking the thread, so the event loop keeps running
        // during the delay.
        co_await QCoro::sleepFor(settings.exitDelay);
        endProcess(0);
    } catch (const std::exception& e) {
        diag::print(std::string(HIS_LOCAL::kFailure) + e.what());
    }
}

} // namespace his
