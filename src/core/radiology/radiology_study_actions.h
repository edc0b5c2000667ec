#pragma once

// What the radiology work list offers on one study: the row actions in their order and when each
// is offered, the viewer and download addresses, and the title and address of the study's
// clinical record tab.

#include <optional>
#include <string>
#include <vector>

#include <QString>
#include <QUrl>

#include "core/orders/radiology_bodies.h"
#include "core/radiology/radiology_records.h"

namespace his {

enum class RadiologyStudyAction { print, downloadImage, viewImage, writeReport, start, finish, viewReports };
enum class RadiologyActionIcon { printer, download, eye, pencil, play, bin };

struct RadiologyStudyActionEntry {
    RadiologyStudyAction action;
    const char* labelKey;  // a translation key
    RadiologyActionIcon icon;
    bool operator==(const RadiologyStudyActionEntry& other) const {
        return action == other.action && std::string(labelKey) == other.labelKey && icon == other.icon;
    }
};

// The values of the record address, in the order the address writes them.
struct RadiologyRecordAddress {
    std::string visitId;
    std::string studyId;
    std::string patientId;
    std::string speciality;
    std::string specialityId;
};

class RadiologyStudyActions {
public:
    static constexpr const char* kBooked = "BOOKED";
    static constexpr const char* kOnProgress = "ON_PROGRESS";
    static constexpr const char* kFinal = "FINAL";

    // Print, Download_image (with a UID), View_image, Write_radiology_report, Start (exactly
    // "BOOKED"), Finish (exactly "ON_PROGRESS"), View_reports.
    static std::vector<RadiologyStudyActionEntry> forStudy(const RadiologyStudy& study);

    // RADIOLOGY_URL followed by the UID; nothing (one log line) unless the prefix is an http or
    // https address and the UID is of DICOM syntax.
    static std::optional<QUrl> viewerUrl(const RadiologyStudy& study);
    // RADIOLOGY_DOWNLOAD_URL, the UID, then "?accept=application/zip;transfer-syntax=*"; the same
    // checks.
    static std::optional<QUrl> downloadUrl(const RadiologyStudy& study);

    // The order's speciality name, when the order holds its speciality record with a name.
    static std::optional<std::string> specialityNameOf(const RadiologyStudy& study);
    // The order's "specialityId"; empty when absent.
    static std::string specialityIdOf(const RadiologyStudy& study);

    // "EMR (" + the patient's full name + ") - Rad".
    static std::string recordTabTitle(const RadiologyStudy& study);
    static RadiologyRecordAddress recordValues(const RadiologyStudy& study, const std::string& specialityName);
    // "/emr-home?visitId=..&studyId=..&emrType=radiology&patientId=..&speciality=..&specialityId=..",
    // every value percent-encoded.
    static std::string recordAddress(const RadiologyStudy& study, const std::string& specialityName);

    // The practitioner id of the user stored at sign-in; nothing when there is none.
    static std::optional<std::string> loggedPractitionerId();
    // The study's id, the text, the practitioner and "reportDate" now.
    static CreateBodyRadiologyStudyReport reportBody(const RadiologyStudy& study, const std::string& text,
                                                     const std::string& practitionerId);
    static CreateBodyRadiologyStudyStatus statusBody(const RadiologyStudy& study, const std::string& status);
};

} // namespace his
