/*
 * Builds the result entry dialog for one specimen, entirely in its constructor: a header card
 * first, then either the result table alone or, for a microbiology specimen, two tabs of a fixed
 * height. Control comes back through one callback: the result table calls it and the dialog
 * leaves. Callers go through the static open(), which creates the dialog over their window and
 * waits for it to close. The specimen is read only while building, so a later change to it does
 * not reach an open dialog.
 */
#include "ui/lab/lab_exam_details.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/common/app_widgets.h"
#include "ui/lab/lab_exam_bac_detail_table.h"
#include "ui/lab/lab_exam_detail_table.h"
#include "ui/lab/lab_process_detail.h"
#include "ui/theme/lab_reception_palette.h"

namespace his {
namespace {
namespace HIS_LOCAL {

const QMargins kCardPadding(16, 8, 16, 8);

// One label and value of the header: the label, 10 px, the value, 16 px.
QWidget* buildItem(const SpecimenHeaderItem& item, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("examinationItem"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* label = labHeaderText(item.label, false, row);
    label->setObjectName(QStringLiteral("examinationLabel"));
    layout->addWidget(label);
    layout->addSpacing(10);
    auto* value = labHeaderText(item.value, true, row);
    value->setObjectName(QStringLiteral("examinationValue"));
    layout->addWidget(value);
    layout->addSpacing(16);
    // The stretch takes the spare width, so label and value stay together at the left of the
    // column.
    layout->addStretch(1);
    return row;
}

} // namespace HIS_LOCAL
} // namespace

// columns_ is computed from steps_, and members are initialised in the order they are declared, so
// steps_ has to stay declared before columns_ in the class.
ExaminationDetail::ExaminationDetail(const Specimen& specimen, QWidget* parent)
    : QWidget(parent), steps_(ExaminationSteps::of(specimen)), columns_(examinationDetailColumns(specimen, steps_)) {
    setObjectName(QStringLiteral("examinationDetail"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new AppCard(nullptr, {}, nullptr, HIS_LOCAL::kCardPadding, this);
    auto* inner = new QWidget(card);
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    for (const auto& items : columns_) {
        auto* column = new QWidget(inner);
        column->setObjectName(QStringLiteral("examinationColumn"));
        auto* list = new QVBoxLayout(column);
        list->setContentsMargins(0, 0, 0, 0);
        list->setSpacing(8);
        for (const SpecimenHeaderItem& item : items) list->addWidget(HIS_LOCAL::buildItem(item, column));
        // A column with fewer items than its neighbours keeps them at the top instead of spreading
        // them over the card's height.
        list->addStretch(1);
        row->addWidget(column, 1);
    }
    card->setChild(inner);
    outer->addWidget(card);
}

LabExamDetails::LabExamDetails(QWidget* parent, Specimen specimen) : DivavEduvAlertDialog(parent) {
    setObjectName(QStringLiteral("labExamDetails"));
    setBodyWidthFactor(0.9);
    header_ = new ExaminationDetail(specimen, body());
    addChild(header_);
    bodyLayout()->addSpacing(10);
    auto* card = new AppCard(nullptr, {}, nullptr, HIS_LOCAL::kCardPadding, body());
    card->setObjectName(QStringLiteral("labExamEntryCard"));
    // The callback is stored in the result table, so it holds a guarded pointer that turns null
    // once the dialog is destroyed. The int it receives is ignored.
    QPointer<LabExamDetails> self(this);
    // The result table's cancel, Escape and a confirmed rejection: the dialog closes.
    LabExamDetailTable::OwnerCallback closeOnOwner = [self](int) {
        if (self) self->leave();
    };
    // Only one branch runs, so closeOnOwner is moved once. The specimen is passed as a copy,
    // because the microbiology branch still reads its id after the result table is made.
    if (!isMicrobiology(specimen)) {
        resultTable_ = new LabExamDetailTable(specimen, std::move(closeOnOwner), card);
        card->setChild(resultTable_);
    } else {
        tabs_ = new QTabWidget(card);
        tabs_->setObjectName(QStringLiteral("labExamTabs"));
        tabs_->setDocumentMode(true);
        tabs_->tabBar()->setObjectName(QStringLiteral("labExamTabBar"));
        // The height is taken once, here, and does not follow a later resize. A host window 1000
        // px high gives 1000 / 1.5 = 666 after truncation; without a host window the dialog's own
        // window is measured.
        const int height = hostWindow() ? hostWindow()->height() : window()->height();
        tabs_->setFixedHeight(int(height / 1.5));

        auto* resultCard = new AppCard(nullptr, {}, nullptr, HIS_LOCAL::kCardPadding, tabs_);
        resultTable_ = new LabExamDetailTable(specimen, std::move(closeOnOwner), resultCard);
        resultCard->setChild(resultTable_);
        tabs_->addTab(resultCard, QStringLiteral("Нян ялган дүйх"));

        auto* bacteriaCard = new AppCard(nullptr, {}, nullptr, HIS_LOCAL::kCardPadding, tabs_);
        auto* scroll = new QScrollArea(bacteriaCard);
        scroll->setObjectName(QStringLiteral("labExamBacteriaScroll"));
        // The table is resized to the viewport's width. With the horizontal bar switched off, only
        // vertical scrolling has a bar.
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The susceptibility table's change notices change nothing here.
        bacteriaTable_ = new LabExamBacDetailTable(specimen.id.value_or(""), [](bool) {}, scroll->viewport());
        scroll->setWidget(bacteriaTable_);
        bacteriaCard->setChild(scroll);
        tabs_->addTab(bacteriaCard, QStringLiteral("Антибиотик мэдрэг чанар"));
        card->setChild(tabs_);
    }
    addChild(card);
}

// The dialog is placed over the top-level window of the given widget, or over none when that is
// null. The modal's result is dropped, so a caller learns only that it has closed.
QCoro::Task<void> LabExamDetails::open(QWidget* parent, Specimen specimen) {
    QWidget* over = parent ? parent->window() : nullptr;
    (void)co_await showModal(new LabExamDetails(over, std::move(specimen)));
}

// The comparison is case-sensitive: "Microbiology" would get the single table without tabs.
bool LabExamDetails::isMicrobiology(const Specimen& specimen) { return specimen.mainType == "MICROBIOLOGY"; }

} // namespace his

#include "moc_lab_exam_details.cpp"
