#pragma once

// The address of the outside DICOM viewer for one study: the configured RADIOLOGY_URL followed
// directly by the study's instance UID.

#include <optional>
#include <string>

#include <QLoggingCategory>
#include <QUrl>

#include "core/base/json.h"

Q_DECLARE_LOGGING_CATEGORY(radiologyViewerLog)

namespace his {

// A Study Instance UID of DICOM syntax: digits in dot-separated groups, at most 64 characters.
bool isStudyInstanceUid(const std::string& uid);

// The order values' "studyInstanceUid", else the one inside their "study"; nothing when neither
// is a text.
std::optional<std::string> studyInstanceUidOf(const Json& values);

// The address at the setting `prefixKey` followed directly by the UID and `tail`: nothing, with
// one log line naming `what` and saying why, when the setting is not set or not an http or https
// address, or the UID is not of DICOM syntax.
std::optional<QUrl> radiologyStudyAddress(const char* prefixKey, const std::string& uid, const char* what,
                                          const char* tail = "");

// The viewer's address for the UID (RADIOLOGY_URL), as above.
std::optional<QUrl> radiologyViewerUrl(const std::string& uid);

} // namespace his
