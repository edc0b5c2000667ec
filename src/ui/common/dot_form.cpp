/*
 * Builds one form line out of a label and a text input in a horizontal row without margins. The
 * constructor does all the work: it sizes the input, fills its dotted hint and picks the order of
 * the two.
 */
#include "ui/common/dot_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace his {

namespace {
namespace HIS_LOCAL {

constexpr int kDotFormGap = 4;

// The line to be written on: 64 full stops, whatever the input's width.
constexpr int kDotCount = 64;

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
    input_->setPlaceholderText(QString(HIS_LOCAL::kDotCount, QLatin1Char('.')));
    // The visible label is a separate widget with no link to the input, so its text is repeated
    // here for screen readers.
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
