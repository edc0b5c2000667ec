#include "ui/lab/lab_examination.h"

#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/app/ui_ports.h"
#include "core/base/base_bodies.h"
#include "core/lab/lab_bodies.h"
#include "core/lab/lab_repo.h"
#include "core/lab/laboratory_provider.h"
#include "core/net/reply_message.h"
#include "core/store/translator.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_widgets.h"
#include "ui/common/calendar/app_simple_calendar.h"
#include "ui/common/table/app_table.h"
#include "ui/lab/lab_card.h"
#include "ui/lab/lab_exam_details.h"
#include "ui/lab/lab_work_list_grid.h"
#include "ui/theme/lab_reception_palette.h"

namespace his {
namespace {
namespace HIS_LOCAL {


LabBacteriaBody bacteriaNumber(std::string specimenId) {
    LabBacteriaBody body;
    body.bacteriaId = "";
    body.specimenId = std::move(specimenId);
    return body;
}

} // namespace HIS_LOCAL
} // namespace

LabExamination::LabExamination(QWidget* parent)
    : QWidget(parent), list_(new LaboratoryProvider(this)), gridFilter_(std::make_shared<BaseFilter>()) {
    setObjectName(QStringLiteral("labExamination"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* page = new QWidget(scroll->viewport());
    page->setObjectName(QStringLiteral("labExaminationPage"));
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(theme::labReception::page));
    page->setPalette(palette);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(10);

    QPointer<LaboratoryProvider> list(list_);
    auto* calendar = new AppSimpleCalendar(list_->startDate(), std::nullopt, [list](const DateTime& start, const DateTime& end) {
        if (list) list->onChangeDate(start, end);
    });
    column->addWidget(new AppCard(calendar, {}, nullptr, labCardPadding(), page));
    meta_ = tableMeta();
    table_ = new AppTable(meta_, {});
    table_->setObjectName(QStringLiteral("labExaminationGrid"));
    column->addWidget(new AppCard(table_, {}, nullptr, labCardPadding(), page), 1);
    scroll->setWidget(page);
    outer->addWidget(scroll);
    connect(list_, &LaboratoryProvider::changed, this, &LabExamination::showRows);
    showRows();
}

std::shared_ptr<AppTableMeta> LabExamination::tableMeta() {
    using S = Specimen;
    using K = EnumTableColumnType;
    auto meta = std::make_shared<AppTableMeta>();
    meta->type = EnumTableType::basic;
    // Its own key: the reception's grid has other columns.
    meta->tableKey = "lab_examination_table";
    meta->rowHeight = 34;
    meta->showSearch = true;
    meta->showPagination = true;
    meta->showSummary = true;
    pageByWorkList(*meta, *list_, gridFilter_);
    meta->conditions = std::vector<AppTableRowColorCondition>{
        AppTableRowColorCondition{"urgent", Json(true), theme::labReception::urgentRow, "eq", translate("Urgent").toStdString()}};
    QPointer<LabExamination> self(this);
    meta->onTap = onRow<S>([self](const S& s) {
        if (self) (void)self->showD(s);
    });
    meta->rowActions = [self](const TableRow& row) {
        const S* s = row.as<S>();
        const std::string id = s ? s->id.value_or("") : std::string();
        const auto action = [](const char* label, std::function<void()> run) {
            AppTableCellActionMeta a;
            a.width = 40;
            a.height = 40;
            a.iconSize = 20;
            a.icon = Glyph::sweep;
            a.label = label;
            a.onTap = [run = std::move(run)](const TableRow&) { run(); };
            return a;
        };
        return std::vector<AppTableCellActionMeta>{
            action("Add", [self, id] { if (self) (void)self->addBacteriaNum(id); }),
            action("Delete", [self, id] { if (self) (void)self->deleteBacteriaNum(id); }),
        };
    };
    AppTableColumnMeta ordered = recordColumn<S>("dateCreated", "Order_date", &S::dateCreated, K::datetime);
    ordered.disableSearch = true;
    AppTableColumnMeta status = workListStatusColumn();
    status.searchObj = "";
    status.searchKey = "statusId";
    meta->columns = {
        {1, readOnlyColumn("id", "№", K::rowIndex, 50)},
        {5, std::move(ordered)},
        {40, recordColumn<S>("patient/imagePath", "Profile", [](const S& s) { return nested(s.patient, &Patient::imagePath); }, K::avatar, 30)},
        {2, recordColumn<S>("barcode", "Barcode", &S::barcode)},
        {3, recordColumn<S>("patient/nationalityId", "National_ID", [](const S& s) { return nested(s.patient, &Patient::nationalityId); })},
        {4, recordColumn<S>("patient/fullName", "Full_name", [](const S& s) { return s.patient ? Json(s.patient->fullName()) : Json(); })},
        {14, recordColumn<S>("type/nameMn", "Type", [](const S& s) { return nested(s.type, &Type::nameMn); })},
        {6, recordColumn<S>("equipment/name", "Device", [](const S& s) { return nested(s.equipment, &LabEquipment::name); })},
        {7, std::move(status)},
        {8, recordColumn<S>("sample/nameMn", "Specimen", [](const S& s) { return nested(s.sample, &Sample::nameMn); })},
        {9, recordColumn<S>("branch/name", "Branch", [](const S& s) { return nested(s.branch, &Tube::name); })},
        {11, recordColumn<S>("department/name", "Department", [](const S& s) { return nested(s.department, &Tube::name); })},
        {12, recordColumn<S>("ward/name", "Ward", [](const S& s) { return nested(s.ward, &Tube::name); })},
        {13, recordColumn<S>("room/name", "Room", [](const S& s) { return nested(s.room, &Tube::name); })},
    };
    return meta;
}

void LabExamination::showRows() { showWorkListRows(*table_, *meta_, *list_); }

QCoro::Task<void> LabExamination::showD(Specimen specimen) {
    QPointer<LabExamination> self(this);
    co_await LabExamDetails::open(this, std::move(specimen));
    if (self) self->list_->fetch();
}

QCoro::Task<void> LabExamination::addBacteriaNum(std::string specimenId) { co_await changeBacteriaNum(true, std::move(specimenId)); }

QCoro::Task<void> LabExamination::deleteBacteriaNum(std::string specimenId) {
    co_await changeBacteriaNum(false, std::move(specimenId));
}

QCoro::Task<void> LabExamination::changeBacteriaNum(bool add, std::string specimenId) {
    QPointer<LabExamination> self(this);
    const LabBacteriaBody body = HIS_LOCAL::bacteriaNumber(std::move(specimenId));
    LabRepoImpl& lab = LabRepoImpl::instance();
    const auto reply = co_await (add ? lab.addLabBacteria(body) : lab.deleteLabBacteria(body));
    if (!self) co_return;
    if (reply.isSuccess) co_await Ports::popup().success(QStringLiteral("Success"));
    else co_await Ports::popup().error(messageOr(reply.message, QStringLiteral("Failed")));
}

} // namespace his

#include "moc_lab_examination.cpp"
