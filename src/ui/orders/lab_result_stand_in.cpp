/*
 * Shows one visit's id in a plain label, as translated caption, colon and id; the text is set
 * once, at construction.
 */
#include "ui/orders/lab_result_stand_in.h"

#include "core/store/translator.h"

namespace his {

LabResultScreen::LabResultScreen(std::string visitId, QWidget* parent)
    : QLabel(parent), visitId_(std::move(visitId)) {
    setObjectName(QStringLiteral("labResultScreen"));
    setText(translate("Laboratory_results_of_visit") + QStringLiteral(": ") + QString::fromStdString(visitId_));
}

} // namespace his

#include "moc_lab_result_stand_in.cpp"
