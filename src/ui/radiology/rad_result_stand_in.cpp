/*
 * Shows a translated caption, a colon and the study's title on a label; the plain text format
 * keeps markup in a title from being interpreted.
 */
#include "ui/radiology/rad_result_stand_in.h"

#include "core/store/translator.h"

namespace his {

RadResult::RadResult(RadiologyStudy study, QWidget* parent) : QLabel(parent), study_(std::move(study)) {
    setObjectName(QStringLiteral("radResult"));
    setTextFormat(Qt::PlainText);
    setText(translate("Radiology_result_of_study") + QStringLiteral(": ") + QString::fromStdString(study_.getTitle()));
}

} // namespace his

#include "moc_rad_result_stand_in.cpp"
