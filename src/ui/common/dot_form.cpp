#include "ui/common/dot_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kDotFormGap = 4;

// As many dots as fill the input's width at about 4 px a dot.
QString dotHint(int width) { return QString(qMax(1, width / 4), QLatin1Char('.')); }

} // namespace HIS_LOCAL
} // namespace

DotForm::DotForm(const QString& label, int width, bool inputFirst, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dotForm"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(HIS_LOCAL::kDotFormGap);
    label_ = new QLabel(label, this);
    label_->setObjectName(QStringLiteral("dotFormLabel"));
    input_ = new QLineEdit(this);
    input_->setObjectName(QStringLiteral("dotFormInput"));
    input_->setFixedSize(width, kHeight);
    input_->setPlaceholderText(HIS_LOCAL::dotHint(width));
    input_->setAccessibleName(label);
    if (inputFirst) {
        row->addWidget(input_);
        row->addWidget(label_);
    } else {
        row->addWidget(label_);
        row->addWidget(input_);
    }
    setFixedHeight(kHeight);
}

} // namespace his

#include "moc_dot_form.cpp"
