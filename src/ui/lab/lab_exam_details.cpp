#include "ui/lab/lab_exam_details.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/base/clock.h"
#include "ui/common/app_widgets.h"
#include "ui/lab/lab_card.h"
#include "ui/lab/lab_exam_bac_detail_table.h"
#include "ui/lab/lab_exam_detail_table.h"
#include "ui/lab/lab_process_detail.h"

namespace his {

ExaminationDetail::ExaminationDetail(const Specimen& specimen, QWidget* parent)
    : QWidget(parent), columns_(examinationHeaderColumns(specimen, Clock::now())) {
    setObjectName(QStringLiteral("examinationDetail"));
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    for (const SpecimenHeaderLine& items : columns_) {
        auto* column = new QVBoxLayout;
        for (const SpecimenHeaderItem& item : items) column->addWidget(new LabHeaderItemRow({item}, inner));
        column->addStretch(1);
        row->addLayout(column, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppCard(inner, {}, nullptr, labCardPadding(), this));
}

bool LabExamDetails::isMicrobiology(const Specimen& specimen) { return specimen.mainType == "MICROBIOLOGY"; }

LabExamDetails::LabExamDetails(QWidget* parent, Specimen specimen) : DivavEduvAlertDialog(parent), specimen_(std::move(specimen)) {
    setObjectName(QStringLiteral("labExamDetails"));
    setBodyWidthFactor(0.9);
    header_ = new ExaminationDetail(specimen_, body());
    addChild(header_);
    auto* gap = new QWidget(body());
    gap->setFixedHeight(10);
    addChild(gap);
    QPointer<LabExamDetails> self(this);
    // Escape, cancel and a confirmed rejection in the result table close the dialog.
    const auto close = [self](int) {
        if (self) self->leave();
    };
    if (!isMicrobiology(specimen_)) {
        results_ = new LabExamDetailTable(specimen_, close);
        addChild(new AppCard(results_, {}, nullptr, labCardPadding(), body()));
        return;
    }
    auto* box = new QWidget(body());
    box->setObjectName(QStringLiteral("labExamMicrobiologyBox"));
    const QWidget* window = parent ? parent->window() : nullptr;
    box->setFixedHeight(int((window ? window->height() : 600) / 1.5));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(box);
    tabs_->setObjectName(QStringLiteral("labExamTabs"));
    results_ = new LabExamDetailTable(specimen_, close);
    tabs_->addTab(new AppCard(results_, {}, nullptr, labCardPadding()), QStringLiteral("Нян ялган дүйх"));
    // The susceptibility table's change notices leave the dialog as it is.
    bacteria_ = new LabExamBacDetailTable(specimen_.id.value_or(""), [](bool) {});
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(bacteria_);
    tabs_->addTab(new AppCard(scroll, {}, nullptr, labCardPadding()), QStringLiteral("Антибиотик мэдрэг чанар"));
    boxLayout->addWidget(tabs_);
    addChild(new AppCard(box, {}, nullptr, labCardPadding(), body()));
}

QCoro::Task<void> LabExamDetails::open(QWidget* parent, Specimen specimen) {
    QWidget* over = parent ? parent->window() : nullptr;
    (void)co_await showModal(new LabExamDetails(over, std::move(specimen)));
}

} // namespace his

#include "moc_lab_exam_details.cpp"
