#pragma once

// The files of a visit that the record's print and files tab list: its examination files, then
// its endoscopy pictures. A failed request gives no files of its kind.

#include <string>
#include <vector>

#include <QCoroTask>

#include "core/directory/registry_records.h"

namespace his {

enum class VisitFilesOrder { examinationFirst, picturesFirst };

// The key of a visit's endoscopy pictures on the file service.
std::string endoscopyKey(const std::string& visitId);

// Examination files followed by endoscopy pictures, whichever is asked for first. Never throws.
QCoro::Task<std::vector<FileExamItem>> visitFiles(std::string visitId, VisitFilesOrder order);

} // namespace his
