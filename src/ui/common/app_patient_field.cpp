#include "ui/common/app_patient_field.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "core/store/translator.h"
#include "ui/theme/theme.h"
#include "ui/common/app_glyph.h"

namespace his {

AppPatientField::AppPatientField(QWidget* parent)
    : QWidget(parent), input_(new QLineEdit(this)), icon_(nullptr) {
    setObjectName(QStringLiteral("appPatientField"));
    setFixedSize(240, 30);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    input_->setObjectName(QStringLiteral("patientSearchInput"));
    input_->setFixedHeight(30);
    layout->addWidget(input_);
    icon_ = new AppGlyph(Glyph::search, 16, &theme::Tokens::inputHint, this);
    icon_->setObjectName(QStringLiteral("patientSearchIcon"));
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon_->move(9, 7);
    icon_->raise();
    retranslate();
}

void AppPatientField::retranslate() { input_->setPlaceholderText(translate("Search_patient")); }

} // namespace his
