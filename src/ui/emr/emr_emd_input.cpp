/*
 * Sets up an empty column without margins, which column() hands out for adding widgets.
 */
#include "ui/emr/emr_emd_input.h"

#include <QVBoxLayout>

namespace his {

EmrEmdInput::EmrEmdInput(QWidget* parent) : QWidget(parent), column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("emrEmdInput"));
    column_->setContentsMargins(0, 0, 0, 0);
}

} // namespace his

#include "moc_emr_emd_input.cpp"
