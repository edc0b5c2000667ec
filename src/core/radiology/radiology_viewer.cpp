/*
 * Turns a study's UID into a web address that can be opened, or into nothing. The UID is read from
 * the order's values, then radiologyStudyAddress joins the configured prefix, the UID and a tail.
 * Its checks run in a fixed order, prefix, UID, joined result, and the first that fails writes one
 * log line and ends the call.
 */
#include "core/radiology/radiology_viewer.h"

#include <regex>

#include "core/store/env.h"

Q_LOGGING_CATEGORY(radiologyViewerLog, "his.radiology.viewer", QtInfoMsg)

namespace his {
namespace {
namespace HIS_LOCAL {

std::optional<std::string> textAt(const Json& map, const char* key) {
    if (!map.is_object()) return std::nullopt;
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

void refuse(const char* what, const char* why) { qCInfo(radiologyViewerLog) << what << "is not opened:" << why; }

} // namespace HIS_LOCAL
} // namespace

bool isStudyInstanceUid(const std::string& uid) {
    // Each dot must stand between digits: "1.2.840" passes, while "1..2" and "1.2." fail. The
    // length is tested first, so a text over 64 characters never reaches the pattern.
    static const std::regex kSyntax("^[0-9]+(\\.[0-9]+)*$");
    return !uid.empty() && uid.size() <= 64 && std::regex_match(uid, kSyntax);
}

std::optional<std::string> studyInstanceUidOf(const Json& values) {
    // An empty text at the top level still counts as found, so the nested "study" is not consulted
    // then.
    if (auto uid = HIS_LOCAL::textAt(values, "studyInstanceUid")) return uid;
    if (!values.is_object()) return std::nullopt;
    const auto study = values.find("study");
    if (study == values.end()) return std::nullopt;
    return HIS_LOCAL::textAt(*study, "studyInstanceUid");
}

std::optional<QUrl> radiologyStudyAddress(const char* prefixKey, const std::string& uid, const char* what,
                                          const char* tail) {
    // Before the settings are loaded, the prefix counts as not set.
    const std::optional<std::string> prefix = Env::isLoaded() ? Env::get(prefixKey) : std::nullopt;
    if (!prefix || prefix->empty()) {
        HIS_LOCAL::refuse(what, "its address is not set");
        return std::nullopt;
    }
    const QUrl base(QString::fromStdString(*prefix), QUrl::StrictMode);
    const QString scheme = base.scheme().toLower();
    if (!base.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || base.host().isEmpty()) {
        HIS_LOCAL::refuse(what, "its address is not an http or https address");
        return std::nullopt;
    }
    if (!isStudyInstanceUid(uid)) {
        HIS_LOCAL::refuse(what, "the Study Instance UID is not of DICOM syntax");
        return std::nullopt;
    }
    // The parts are joined with no separator, so the prefix must bring its own: one ending in
    // "uid=" with UID "1.2" gives "uid=1.2".
    const QUrl url(QString::fromStdString(*prefix + uid + tail), QUrl::StrictMode);
    if (!url.isValid()) {
        HIS_LOCAL::refuse(what, "the address is not valid");
        return std::nullopt;
    }
    return url;
}

std::optional<QUrl> radiologyViewerUrl(const std::string& uid) {
    return radiologyStudyAddress("RADIOLOGY_URL", uid, "The image viewer");
}

} // namespace his
