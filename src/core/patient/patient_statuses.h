#pragma once

// The status vocabularies of the patient records; the records keep the text as it came.

#include "core/base/wire_enum.h"

namespace his {

// A patient's "status".
enum class PatientStatus { Unknown, Active, Inactive, Deceased, Deleted };
HIS_WIRE_ENUM(PatientStatus, {PatientStatus::Active, "ACTIVE"}, {PatientStatus::Inactive, "INACTIVE"},
              {PatientStatus::Deceased, "DECEASED"}, {PatientStatus::Deleted, "DELETED"});

// A merge request's "status".
enum class MergeRequestStatus { Unknown, Pending, Approved, Completed, Rejected };
HIS_WIRE_ENUM(MergeRequestStatus, {MergeRequestStatus::Pending, "PENDING"}, {MergeRequestStatus::Approved, "APPROVED"},
              {MergeRequestStatus::Completed, "COMPLETED"}, {MergeRequestStatus::Rejected, "REJECTED"});

} // namespace his
