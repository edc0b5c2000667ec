#pragma once

// The examination of a donor, opened from the donor list's row menu: the dialog takes the donor
// and a new examination, and hands the examination to `save` on Save, or marked "CANCELLED" on
// Cancel. Until the examination dialog is built a stand-in names it and the donor.

#include <functional>

#include <QCoroTask>

#include "core/blood_bank/donor_records.h"

class QWidget;

namespace his {

// Stores the examination; true once it was stored.
using SaveExamination = std::function<QCoro::Task<bool>(BloodDonorExamination examination)>;

QCoro::Task<void> openDonorExamination(QWidget* parent, BloodDonor donor, SaveExamination save);

} // namespace his
