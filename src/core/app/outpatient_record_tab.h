#pragma once

// Opening the clinical record of the visit behind an outpatient work-list row: no visit, the
// video-meeting site for an online visit, or the record's tab.

#include <cstdint>
#include <optional>
#include <string>

#include <QUrl>

#include "core/base/json.h"

namespace his {

struct OutpatientRecordOpening {
    enum class Kind { noVisit, videoMeeting, recordTab };
    Kind kind = Kind::noVisit;
    // The record tab's title, address (query encoded) and colour.
    std::string title;
    std::string path;
    std::optional<std::uint32_t> color;
};

// `row`: the row's map form; nothing without a row. Missing values are written as "null".
OutpatientRecordOpening outpatientRecordOpening(const std::optional<Json>& row, const std::string& patientId);

// The configured address of the video-meeting site (VIDEO_MEETING_URL); empty when none is set.
QUrl videoMeetingAddress();

} // namespace his
