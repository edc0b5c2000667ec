#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QUrl>

#include "core/net/response_helper.h"
#include "core/base/base_table.h"
#include "core/base/json.h"

namespace his {

// Reads a reply value into T, throwing when it cannot. A plain function: a reader carries no
// state, and a function pointer costs nothing per record type where std::function costs several
// functions in every file that names one.
template <class T> using JsonReader = T (*)(const Json&);

// The reader of a record type: its fromJson.
template <class T> JsonReader<T> readerOf() {
    return [](const Json& json) { return T::fromJson(json); };
}

// One record: what to send and how to read the answer.
template <class T = NoResult> struct RequestHelper {
    std::string method;
    QUrl url;
    std::optional<Json> body;                // a JSON object or array
    JsonReader<T> mapper = nullptr;           // none: the caller wants no result
    std::optional<std::string> hiveBoxName;  // cache box for write-through and offline answers
    bool withAuth = true;
    // How long the call may go without any transfer; none: the pipeline's limit.
    std::optional<std::chrono::milliseconds> timeLimit;
    // The failed-request entry this write replays: kept again when it fails offline, it stands
    // in for that entry instead of joining the queue beside it.
    std::optional<std::string> queuedAs;
};

// A page of records.
template <class T = BaseTableId> struct RequestHelperSearch {
    std::string method;
    QUrl url;
    std::optional<Json> body;                // the filter's JSON or another JSON object
    JsonReader<T> mapper = nullptr;           // reads each item object
    JsonReader<T> arrayMapper = nullptr;      // reads each item array, when there is no mapper
    std::optional<std::string> hiveBoxName;
    bool getEntity = true;
    // How long the call may go without any transfer; none: the pipeline's limit.
    std::optional<std::chrono::milliseconds> timeLimit;
};

// A file from the workstation's disk: full path, last path segment and size in bytes.
struct PickedFile {
    QString path;
    QString name;
    qint64 size = 0;
};

// Whether a file of `bytes` is above a limit in MiB (bytes / 1024 / 1024 > limit): a file of
// exactly the limit is taken.
inline bool aboveSizeLimit(qint64 bytes, double limitMb) { return double(bytes) / 1024 / 1024 > limitMb; }
// The information for a file above the limit: "File size limit is 200.0 MB".
inline QString fileSizeLimitText(double limitMb) {
    return QStringLiteral("File size limit is %1 MB").arg(limitMb, 0, 'f', 1);
}

// A file upload.
struct RequestHelperMultipart {
    QUrl url;
    std::vector<PickedFile> files;
};

} // namespace his
