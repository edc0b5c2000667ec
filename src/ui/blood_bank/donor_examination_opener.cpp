#include "ui/blood_bank/donor_examination_opener.h"

#include <utility>

#include <QString>
#include <QVBoxLayout>

#include "ui/common/stand_in_dialog.h"

namespace his {

QCoro::Task<void> openDonorExamination(QWidget* parent, BloodDonor donor, SaveExamination save) {
    (void)save;
    StandInSubject subject;
    subject.name = QStringLiteral("DonorExaminationDialog");
    // A donor without a patient id gives an empty text here.
    subject.arguments << standInIdLine("donor", donor) << standInLine("patientId", donor.patientId.value_or(""));
    (void)co_await showStandInDialog(parent, std::move(subject), true);
}

} // namespace his
