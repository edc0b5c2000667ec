/*
 * Shows one preventive episode from a single provider and redraws when that provider signals a
 * change. The screen owns the provider, while the visit table, the picture box and the forms only
 * refer to it, so the widgets have to go before it does. Constructors build their widgets, connect
 * to the change signal and then render once, which covers data that is already there as well as
 * data that comes later. A picked picture travels from disk through the size and decoding checks
 * into the provider as raw bytes, and is decoded again wherever it is drawn. The order table is
 * built a single time, once patient and visits are known.
 */
#include "ui/preventive/episode_details_screen.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/table/table_meta.h"
#include "core/base/date_extensions.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/emr/record_contexts.h"
#include "core/lookup/work_list_tabs.h"
#include "core/store/color_tables.h"
#include "core/store/status_tables.h"
#include "core/store/translator.h"
#include "ui/common/app_dropdowns.h"
#include "ui/common/app_glyph.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/app_widgets.h"
#include "ui/common/context_scope.h"
#include "ui/common/flow_layout.h"
#include "ui/common/json_form/app_form_generator.h"
#include "ui/common/json_form/form_description.h"
#include "ui/common/modal_surface.h"
#include "ui/common/note_input_dialog.h"
#include "ui/common/platform_choosers.h"
#include "ui/common/pop_ups.h"
#include "ui/common/profile/simple_profile_card.h"
#include "ui/common/scrolling_column.h"
#include "ui/common/table/app_table.h"
#include "ui/common/table/table_pagination.h"
#include "ui/emr/emr_table.h"
#include "ui/nursing/nursing_widgets.h"
#include "ui/theme/theme.h"

namespace his {
// Named rather than anonymous: the grids' callbacks hold these.
namespace episode_details_detail {

using K = EnumTableColumnType;

// In megabytes, as QImageReader counts. It fits the side limit: 8192 x 8192 pixels at 4 bytes each
// is exactly 256 MB, so a picture with deeper pixels at that size is refused by the decoder.
constexpr int kAllocationLimitMb = 256;
constexpr int kPickBoxHeight = 90;
constexpr int kPreviewHeight = 160;
constexpr int kFormWidth = 400;
constexpr int kFormHeight = 470;
// Width added next to scrolled content so that a vertical scroll bar does not cover it: a form 400
// wide sits in an area 416 wide.
constexpr int kScrollBarRoom = 16;
constexpr int kWholeImageWidth = 900;
constexpr int kWholeImageHeight = 520;

// A missing date gives an empty text, so callers can pass optional dates straight through; 5 March
// 2024 reads 2024.03.05.
QString dateText(const std::optional<DateTime>& date) {
    return date ? QString::fromStdString(DateTimeFormatting::toStringFormatted(*date, "yyyy.MM.dd")) : QString();
}

// A description of the holder's forms as the form generator reads it.
FormDescriptionPtr descriptionOf(const Json& field) {
    // The JSON type of each value decides the type stored, as the generator gets typed values
    // instead of JSON. Keys are carried over unchanged.
    auto description = std::make_shared<FormDescription>();
    for (const auto& [key, value] : field.items()) {
        const QString name = QString::fromStdString(key);
        if (value.is_string()) description->set(name, QString::fromStdString(value.get<std::string>()));
        else if (value.is_number_integer()) description->set(name, value.get<int>());
        else if (value.is_boolean()) description->set(name, value.get<bool>());
        else if (value.is_array()) {
            // Only the strings of an array survive: ["a", 1, "b"] becomes the list a, b. An array
            // without strings still sets an empty list.
            QStringList texts;
            for (const Json& item : value)
                if (item.is_string()) texts.push_back(QString::fromStdString(item.get<std::string>()));
            // Values of other kinds, such as null, fractions and nested objects, keep their key
            // but carry an empty value.
            description->set(name, texts);
        } else description->set(name, std::monostate());
    }
    return description;
}

// One description per field in the same order, so the order of the provider's list is the order
// handed to the generator.
FormDescriptions descriptionsOf(const std::vector<Json>& fields) {
    FormDescriptions out;
    for (const Json& field : fields) out.push_back(descriptionOf(field));
    return out;
}

// The text is only an initial value and no change callback is passed, so what is typed here stays
// in the field and does not reach the provider.
AppFormField* textField(const QString& label, const QString& value, int lines, bool readOnly, QWidget* parent) {
    AppFormField::Options options;
    options.label = label;
    options.initialValue = value;
    options.maxLines = lines;
    options.readOnly = readOnly;
    // A read-only field carries a drop-down glyph at its end as decoration; no action is attached
    // to it here.
    if (readOnly) options.suffix = new AppGlyph(Glyph::dropDown, 20, &theme::Tokens::mutedText, parent);
    return new AppFormField(std::move(options), nullptr, parent);
}

// Takes the callback by value and moves it into the entry, so whatever it captures lives as long
// as the entry. Callbacks that reach a widget should therefore capture a guarded pointer.
AppTableCellActionMeta menuEntry(const char* label, TableRowCallback run) {
    AppTableCellActionMeta action;
    action.label = label;
    action.onTap = std::move(run);
    return action;
}

// The content column of a conclusion form, in a scroll area that keeps the form inside a 800 px
// high window.
QScrollArea* formScroll(QWidget** form, QVBoxLayout** layout) {
    // Created without a parent, so the caller has to pass it on to a popup. The caller also fills
    // the column and then calls setWidget with the form; until then the form is merely a child of
    // the viewport.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("conclusionFormScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedSize(kFormWidth + kScrollBarRoom, kFormHeight);
    auto* box = new QWidget(scroll->viewport());
    box->setObjectName(QStringLiteral("conclusionForm"));
    // The form keeps its 400 px whether or not the scroll bar shows, so fields do not change width
    // when the content grows past the visible height.
    box->setFixedWidth(kFormWidth);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.md);
    *form = box;
    *layout = column;
    return scroll;
}

// Builds the popup without showing it; the caller hands the result to showModal. Both conclusion
// forms share these buttons, so a change to Save here changes both.
ModalSurface* conclusionPopUp(QWidget* parent, const QString& title, int iconKind, QWidget* content,
                              const char* objectName) {
    CustomSmallPopUp::Options options;
    options.title = title;
    options.content = content;
    options.iconKind = iconKind;
    options.buttonLayout = 2;
    options.firstText = translate("Cancel");
    options.secondText = translate("Save");
    options.onCancel = [](ModalSurface& popup) { popup.leave(); };
    // Nothing is stored yet: the form says so and closes.
    options.onConfirm = [](ModalSurface& popup) {
        Notifier::warning(translate("Not_saved"));
        popup.leave();
    };
    auto* popup = new CustomSmallPopUp(parent, std::move(options));
    popup->setObjectName(QString::fromLatin1(objectName));
    return popup;
}

} // namespace episode_details_detail
namespace edd = episode_details_detail;

// ---- pictures

QImage readConclusionImage(const QByteArray& bytes) {
    // The checks run from cheap to costly: byte count, then the dimensions the file declares, and
    // the pixels last. Every refusal returns a null image, which callers test with isNull.
    if (bytes.isEmpty() || bytes.size() > kConclusionImageMaxBytes) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    // Asks for the dimensions before any pixels are decoded. The size is invalid when the format
    // is not recognised or the reader cannot tell it, and such bytes are refused as well.
    const QSize size = reader.size();
    // Each side is tested by itself: 8192 x 8192 passes, 8193 x 10 does not.
    if (!size.isValid() || size.width() > kConclusionImageMaxSide || size.height() > kConclusionImageMaxSide) return {};
    // The allocation limit is a static setting shared by every QImageReader in the process, so the
    // old value is kept and put back right after the read. A return added between the two calls
    // would leave the changed limit in force for other readers.
    const int previous = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(edd::kAllocationLimitMb);
    QImage image = reader.read();
    QImageReader::setAllocationLimit(previous);
    return image;
}

// Each check that fails warns and leaves the picture already held by the provider as it was; only
// the last line replaces it.
QCoro::Task<void> selectFileUpload(QWidget* parent, EnrolledPatientDetailProvider& provider) {
    // The provider may be destroyed while the chooser is open, and a plain reference would then
    // dangle. The guarded pointer is tested once after the wait, which is enough because nothing
    // below suspends again.
    QPointer<EnrolledPatientDetailProvider> holder(&provider);
    const FilePick pick = co_await filePicker().pickFiles(parent, false);
    if (!holder || pick.files.isEmpty()) co_return;
    const PickedFile& file = pick.files.front();
    // The size reported by the chooser turns away large files before the disk is touched; the
    // bytes actually read are counted again further down.
    if (file.size > kConclusionImageMaxBytes) {
        Notifier::warning(translate("File_size_must_be_less_than_5MB"));
        co_return;
    }
    QFile disk(file.path);
    if (!disk.open(QIODevice::ReadOnly)) {
        Notifier::warning(translate("Image_not_read"));
        co_return;
    }
    // Read one byte past the limit: a file grown since it was picked is refused too.
    QByteArray bytes = disk.read(kConclusionImageMaxBytes + 1);
    // The limit is 5242880 bytes and the read asks for 5242881, so a file of exactly 5 MB passes,
    // and one byte more is enough to show that the file is too large.
    if (bytes.size() > kConclusionImageMaxBytes) {
        Notifier::warning(translate("File_size_must_be_less_than_5MB"));
        co_return;
    }
    // The decoded picture is used only as a test and then dropped. The provider keeps the original
    // file bytes, which the preview and the full view decode for themselves.
    if (readConclusionImage(bytes).isNull()) {
        Notifier::warning(translate("Image_not_read"));
        co_return;
    }
    holder->setImage(std::move(bytes));
}

// Keeps a plain reference to the provider, which must outlive this widget. Clicks on both boxes
// and the painting of the preview are handled in eventFilter, since plain frames offer no click
// signal.
ConclusionImageArea::ConclusionImageArea(EnrolledPatientDetailProvider& provider, QWidget* parent)
    : QWidget(parent), provider_(provider) {
    setObjectName(QStringLiteral("conclusionImageArea"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(theme::current().space.sm);
    auto* box = new QFrame(this);
    box->setObjectName(QStringLiteral("conclusionImagePick"));
    box->setFrameShape(QFrame::Box);
    box->setFixedHeight(edd::kPickBoxHeight);
    box->setCursor(Qt::PointingHandCursor);
    auto* inside = new QVBoxLayout(box);
    inside->setAlignment(Qt::AlignCenter);
    auto* icon = new AppGlyph(Glyph::image, 28, &theme::Tokens::mutedText, box);
    inside->addWidget(icon, 0, Qt::AlignHCenter);
    inside->addWidget(new QLabel(translate("Click_here_to_select_an_image"), box), 0, Qt::AlignHCenter);
    // Without the filter the box would be mere decoration: it is the sole route from a click to
    // selectFileUpload.
    box->installEventFilter(this);
    pickBox_ = box;
    column->addWidget(box);

    preview_ = new QFrame(this);
    preview_->setObjectName(QStringLiteral("conclusionImagePreview"));
    preview_->setFixedHeight(edd::kPreviewHeight);
    preview_->setCursor(Qt::PointingHandCursor);
    preview_->installEventFilter(this);
    column->addWidget(preview_);
    connect(&provider_, &EnrolledPatientDetailProvider::changed, this, &ConclusionImageArea::render);
    // Sets the first state by hand, because a provider that already holds a picture need not
    // signal again after this form opens.
    render();
}

// Returning true ends the event here, so the frame itself does not see it; whatever is not handled
// goes on to the base class.
bool ConclusionImageArea::eventFilter(QObject* watched, QEvent* event) {
    // The press is the boxes' own: it never reaches the popup's barrier.
    if (event->type() == QEvent::MouseButtonPress && (watched == pickBox_ || watched == preview_)) return true;
    // The action waits for the release, while the press before it was merely swallowed.
    if (event->type() == QEvent::MouseButtonRelease) {
        // The task is started and not awaited, because an event handler cannot suspend; the
        // coroutine reports its own failures through notices.
        if (watched == pickBox_) {
            (void)selectFileUpload(window(), provider_);
            return true;
        }
        // With no picture the release falls through to the base class, so the optional is not
        // dereferenced while empty.
        if (watched == preview_ && provider_.image()) {
            (void)imageDialog(window(), *provider_.image());
            return true;
        }
    }
    // Painting through the filter replaces the frame's own paint event, so nothing of the frame is
    // drawn once a picture is set. The bytes are decoded on each repaint, as no decoded copy is
    // kept.
    if (event->type() == QEvent::Paint && watched == preview_ && provider_.image()) {
        // The picture scaled to cover the box.
        const QImage image = readConclusionImage(*provider_.image());
        if (!image.isNull()) {
            QPainter painter(preview_);
            const QSize box = preview_->size();
            // Expanding fills the box on both axes and lets the longer one overflow: a 1000 x 1000
            // picture in a box of 400 x 160 is scaled to 400 x 400.
            const QImage scaled = image.scaled(box, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            // Centres the overflow, so the offset is zero or negative. For 400 x 400 in 400 x 160
            // it is (0, -120), which cuts 120 px from the top and 120 px from the bottom.
            const QPoint origin((box.width() - scaled.width()) / 2, (box.height() - scaled.height()) / 2);
            painter.drawImage(origin, scaled);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ConclusionImageArea::render() {
    // Hiding the preview takes its height out of the column, so the form has no gap before a
    // picture is picked.
    preview_->setVisible(provider_.image().has_value());
    // Swapping one picture for another leaves the visibility unchanged and would cause no repaint
    // by itself, so one is requested.
    preview_->update();
}

// Takes the bytes by value: the coroutine keeps its own copy, whatever happens to the provider's
// picture while the dialog is open.
QCoro::Task<void> imageDialog(QWidget* parent, QByteArray bytes) {
    const QImage image = readConclusionImage(bytes);
    // At its own size; a picture larger than the window scrolls inside it.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("conclusionImageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    auto* label = new QLabel(scroll->viewport());
    label->setObjectName(QStringLiteral("conclusionImageWhole"));
    label->setPixmap(QPixmap::fromImage(image));
    label->adjustSize();
    scroll->setWidget(label);
    const int room = edd::kScrollBarRoom;
    // Small pictures get a snug area and large ones are capped: 600 x 400 gives 616 x 416, while
    // 2000 x 1000 gives 900 x 520 and scrolls.
    scroll->setFixedSize(std::min(image.width() + room, edd::kWholeImageWidth),
                         std::min(image.height() + room, edd::kWholeImageHeight));
    CustomSmallPopUp::Options options;
    options.content = scroll;
    options.iconKind = 4;
    // With a single button, its text goes into firstText while its action is set as onConfirm; in
    // the two-button forms firstText belongs to Cancel.
    options.buttonLayout = 1;
    options.firstText = translate("Close");
    options.onConfirm = [](ModalSurface& popup) { popup.leave(); };
    auto* popup = new CustomSmallPopUp(parent, std::move(options));
    popup->setObjectName(QStringLiteral("conclusionImageDialog"));
    (void)co_await showModal(popup);
}

// Returns the form unshown. The conclusion type, the generated fields and the picture go to the
// provider as they are edited, before and regardless of Save, so Cancel does not take them back.
ModalSurface* makeSeeDoctorDialog(QWidget* parent, EnrolledPatientDetailProvider& provider) {
    QVBoxLayout* column = nullptr;
    QWidget* content = nullptr;
    QScrollArea* scroll = edd::formScroll(&content, &column);
    // The callbacks below belong to widgets and may be called after the provider is gone; each
    // tests this pointer before using it.
    QPointer<EnrolledPatientDetailProvider> holder(&provider);
    AppDropdown::Options choice;
    choice.label = translate("Type_of_conclusion");
    choice.selectedValue = provider.selectedTypeOfConclusion();
    choice.width = edd::kFormWidth;
    auto* type = new AppDropdown(EnrolledPatientDetailProvider::typeOfConclusionOptions(),
                                 [holder](const std::optional<QString>& value) {
                                     if (holder) holder->onChangeSelectedTypeOfConclusion(value);
                                 },
                                 std::move(choice), nullptr, content);
    type->setObjectName(QStringLiteral("conclusionType"));
    // Brings the dropdown back in line when the selection changes in the provider. The dropdown is
    // the connection's context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    QObject::connect(&provider, &EnrolledPatientDetailProvider::changed, type, [type, holder] {
        if (holder) type->setSelectedValue(holder->selectedTypeOfConclusion());
    });
    column->addWidget(type);
    column->addWidget(edd::textField(translate("Conclusion"), translate("Цөсний хүүдийн хана зузаан, цөс өтгөн"), 5,
                                     false, content));
    // Shared by both generators. Each call builds a fresh object from the values handed over, with
    // the numeric id turned into a text key because JSON keys are strings: id 3 with "yes" becomes
    // {"3": "yes"}.
    const FormValuesChanged report = [holder](const FormValueMap& values) {
        if (!holder) return;
        Json map = Json::object();
        for (const auto& [id, text] : values) map[std::to_string(id)] = text.toStdString();
        holder->onChangeValues(map);
    };
    auto* choices = new AppFormGenerator(edd::descriptionsOf(provider.form2()), {.columnCount = 1, .onChanged = report},
                                         content);
    choices->setObjectName(QStringLiteral("conclusionChoices"));
    column->addWidget(choices);
    auto* dates = new AppFormGenerator(edd::descriptionsOf(provider.form()), {.columnCount = 2, .onChanged = report},
                                       content);
    dates->setObjectName(QStringLiteral("conclusionDates"));
    column->addWidget(dates);
    column->addWidget(edd::textField(translate("Image_description"), translate("Хэв авиан шинжилгээ"), 5, false, content));
    column->addWidget(new ConclusionImageArea(provider, content));
    // Takes up spare height so that the fields stay together at the top instead of spreading out.
    column->addStretch(1);
    // Called once the form is filled. From here on the scroll area owns the form and manages its
    // geometry.
    scroll->setWidget(content);
    return edd::conclusionPopUp(parent, translate("Хэвлийн хэт авиа"), 0, scroll, "seeDoctorDialog");
}

// The read-only counterpart: its text fields feed nothing back, and the picture box is the one
// part that still changes the provider.
ModalSurface* makeNotToSeeDoctorDialog(QWidget* parent, EnrolledPatientDetailProvider& provider) {
    QVBoxLayout* column = nullptr;
    QWidget* content = nullptr;
    QScrollArea* scroll = edd::formScroll(&content, &column);
    // Pairs of a translation key and a line count; the layout follows this order, so a new field
    // only needs a new pair.
    const std::pair<const char*, int> fields[] = {
        {"Type_of_conclusion", 1}, {"Conclusion", 5}, {"Doctor", 1}, {"Type", 1}, {"Image_description", 5}};
    for (const auto& [key, lines] : fields) {
        const QString label = translate(key);
        // The translated label serves as the field's text too, so the field "Doctor" shows its own
        // label as its value.
        column->addWidget(edd::textField(label, label, lines, true, content));
    }
    column->addWidget(new ConclusionImageArea(provider, content));
    column->addStretch(1);
    scroll->setWidget(content);
    return edd::conclusionPopUp(parent, translate("Б Эсрэг бие илрүүлэх хурдавчилсан сорил"), 4, scroll,
                                "notToSeeDoctorDialog");
}

// ---- the visit table

EpisodeVisitTable::EpisodeVisitTable(const QString& title, EnrolledPatientDetailProvider& provider, QWidget* parent)
    : QWidget(parent), provider_(provider) {
    using edd::K;
    setObjectName(QStringLiteral("episodeVisitTable"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), this);
    card->setObjectName(QStringLiteral("episodeVisitCard"));
    card_ = card;

    // The grid and this class share one meta object. That is how render can change the paging
    // numbers later without building the grid again.
    meta_ = std::make_shared<AppTableMeta>();
    meta_->type = EnumTableType::full;
    meta_->tableKey = "preventive_patient_appointment_table";
    meta_->showSearch = true;  // the rows are the episode's: a search changes nothing
    meta_->showPagination = true;
    meta_->showSummary = false;
    // A starting value above zero; render, called at the end of this constructor, sets the real
    // page size.
    meta_->itemCount = 1;
    AppTableColumnMeta status = readOnlyColumn("status", "Status", K::status);
    status.labels = statusMap();
    status.colors = visitStatusColor();
    meta_->columns = {
        {2, readOnlyColumn("visitDate", "Date", K::datetime)},
        {0, readOnlyColumn("practitioner/fullName", "Practitioner", K::string, 200)},
        {5, readOnlyColumn("serviceName", "Service", K::string, 200)},
        {1, readOnlyColumn("location/name", "Location")},
        {12, readOnlyColumn("speciality/name", "Specialty")},
        {16, std::move(status)},
    };
    // Menu callbacks are stored in the shared meta, which others can hold through meta(), so they
    // may outlast this widget. They test a guarded pointer instead of capturing this.
    const QPointer<EpisodeVisitTable> self(this);
    meta_->rowActions = [self](const TableRow&) {
        using edd::menuEntry;
        return std::vector<AppTableCellActionMeta>{
            menuEntry("Note", [](const TableRow&) {}),
            menuEntry("View", [](const TableRow&) {}),
            menuEntry("Not_to_see_doctor",
                      [self](const TableRow&) {
                          if (self) (void)self->notToSeeDoctor();
                      }),
            menuEntry("Cancel",
                      [self](const TableRow&) {
                          if (self) (void)self->showCancelDialog();
                      }),
            menuEntry("See_doctor",
                      [self](const TableRow&) {
                          if (self) (void)self->seeDoctor();
                      }),
        };
    };
    // Created only after columns and row actions are filled in, so the grid starts from a complete
    // description.
    table_ = new AppTable(meta_, {.title = title, .showDivider = true}, card);
    table_->setObjectName(QStringLiteral("episodeVisitGrid"));
    card->setChild(table_);
    column->addWidget(card);
    connect(&provider_, &EnrolledPatientDetailProvider::changed, this, &EpisodeVisitTable::render);
    render();
}

// Left to itself, QWidget would delete the card only after this class's members were destroyed.
// Deleting it here means the grid goes while the meta and the provider reference still exist.
EpisodeVisitTable::~EpisodeVisitTable() {
    // The grid's callbacks reach this table: the grid goes first.
    delete card_;
    card_ = nullptr;
    // The grid was a child of the card and went with it; the null pointer makes a late render
    // return at once.
    table_ = nullptr;
}

void EpisodeVisitTable::render() {
    if (!table_) return;
    // Points into the provider's episode and is used only within this call, since a change of the
    // episode could move the list. Null stands for no episode, which shows as an empty grid.
    const std::vector<Visit>* visits = provider_.episode() ? &provider_.episode()->visits : nullptr;
    const int count = visits ? int(visits->size()) : 0;
    // One page holds every visit; a page of none would divide by nothing.
    meta_->itemCount = std::max(1, count);
    // With 7 visits the page size and the total are both 7 on a single page; with none the page
    // size is 1 and the total 0.
    meta_->totalCount = count;
    meta_->page = 0;
    meta_->totalPage = 1;
    TableRows rows;
    if (visits)
        for (const Visit& visit : *visits) rows.push_back(TableRow::of(visit));
    // The paging numbers in the meta are set first and the pager is refreshed last, so rows and
    // pager describe the same list.
    table_->setRows(std::move(rows));
    if (TablePagination* pager = table_->pagination()) pager->refresh();
}

// The window, not this table, is the popup's parent, so the dialog belongs to the whole window and
// not to the card.
QCoro::Task<void> EpisodeVisitTable::seeDoctor() {
    (void)co_await showModal(makeSeeDoctorDialog(window(), provider_));
}

QCoro::Task<void> EpisodeVisitTable::notToSeeDoctor() {
    (void)co_await showModal(makeNotToSeeDoctorDialog(window(), provider_));
}

QCoro::Task<void> EpisodeVisitTable::showCancelDialog() {
    auto* dialog = new NoteInputDialog(window(), QStringLiteral("Discard_reason"));
    // Lets the user close the dialog by pressing outside it as well.
    dialog->setBarrierDismissible(true);
    // The reason is not sent anywhere yet.
    (void)co_await showModal(dialog);
}

// ---- the screen

EpisodeDetailsScreen::EpisodeDetailsScreen(QString episodeId, QWidget* parent)
    : QWidget(parent), provider_(std::move(episodeId)) {
    setObjectName(QStringLiteral("episodeDetailsScreen"));
    const auto& t = theme::current();
    // A local helper for building the page; the content widget and its column are kept in members
    // because later steps still need them after the helper is gone.
    ScrollingColumn page(this, QStringLiteral("episodeDetailsScroll"), t.space.md);
    content_ = page.content();
    column_ = page.column();

    profile_ = new SimpleProfileCard(provider_.patient(), {}, content_);
    profile_->setObjectName(QStringLiteral("episodeProfileCard"));
    column_->addWidget(profile_);
    column_->addWidget(buildInfoCard(content_));

    auto* row = new QWidget(content_);
    row->setObjectName(QStringLiteral("episodeTablesRow"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(t.space.md);
    visits_ = new EpisodeVisitTable(translate("Visits"), provider_, row);
    // Stretch 2 against 1 shares the width: of 900 px beside the gap the visits get about 600 and
    // the status card 300. The status card is aligned to the top so that it does not stretch to
    // the height of the visits.
    rowLayout->addWidget(visits_, 2);
    rowLayout->addWidget(buildStatusCard(row), 1, Qt::AlignTop);
    column_->addWidget(row);
    // Has to remain the last item: buildRecordTable inserts at count() - 1 to land above it, which
    // is index 3 when the column holds four items.
    column_->addStretch(1);
    page.finish();

    connect(&provider_, &EnrolledPatientDetailProvider::changed, this, &EpisodeDetailsScreen::render);
    // Comes after all the cards are built, since render uses the profile card and the info layout
    // without testing them for null.
    render();
}

// The provider is a member and would be destroyed before QWidget deletes its children, among them
// a visit table that holds a reference to it. Deleting the content first reverses that order.
EpisodeDetailsScreen::~EpisodeDetailsScreen() {
    // The grids' callbacks reach the holder: they go first.
    delete content_;
    content_ = nullptr;
    visits_ = nullptr;
    statuses_ = nullptr;
}

// Makes only the empty row; renderInfo fills it on every render.
QWidget* EpisodeDetailsScreen::buildInfoCard(QWidget* parent) {
    auto* card = new AppCard(nullptr, {}, nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("episodeInfoCard"));
    infoRow_ = new QWidget(card);
    infoRow_->setObjectName(QStringLiteral("episodeInfoRow"));
    // The cards wrap onto a second line in a narrow window.
    infoLayout_ = new FlowLayout(infoRow_, theme::current().space.md, theme::current().space.sm);
    infoLayout_->setContentsMargins(0, 0, 0, 0);
    card->setChild(infoRow_);
    return card;
}

QWidget* EpisodeDetailsScreen::buildStatusCard(QWidget* parent) {
    using edd::K;
    auto* card = new AppCard(nullptr, translate("Status_history"), nullptr, theme::cardPadding(), parent);
    card->setObjectName(QStringLiteral("episodeStatusCard"));
    statusMeta_ = std::make_shared<AppTableMeta>();
    statusMeta_->type = EnumTableType::full;
    statusMeta_->tableKey = "preventive_patient_status_table";
    statusMeta_->itemCount = 10;
    statusMeta_->showSearch = false;
    statusMeta_->showPagination = false;
    statusMeta_->showSummary = false;
    statusMeta_->hideToolbar = true;
    AppTableColumnMeta status = readOnlyColumn("status", "Status", K::status);
    status.labels = episodeStatus();
    status.colors = lowerCaseCodes(episodeStatusColor());
    AppTableColumnMeta practitioner = readOnlyColumn("practitioner/fullName", "Practitioner", K::string, 200);
    // The cell text is computed from the whole status change instead of being read by the column's
    // path. A row that holds another type gives an empty cell.
    practitioner.cellText = [](const TableRow& row) {
        const EpisodeStatus* change = row.as<EpisodeStatus>();
        return change ? EnrolledPatientDetailProvider::practitionerNameOf(*change) : QString();
    };
    statusMeta_->columns = {
        {0, std::move(status)},
        {1, std::move(practitioner)},
        {2, readOnlyColumn("dateCreated", "Date", K::datetime)},
    };
    statuses_ = new AppTable(statusMeta_, {}, card);
    statuses_->setObjectName(QStringLiteral("episodeStatusGrid"));
    card->setChild(statuses_);
    return card;
}

// Rebuilds from the provider's current state and keeps nothing from the previous call, apart from
// the order table.
void EpisodeDetailsScreen::render() {
    profile_->setPatient(provider_.patient());
    renderInfo();
    TableRows rows;
    if (provider_.episode())
        for (const EpisodeStatus& change : provider_.episode()->episodeStatuses) rows.push_back(TableRow::of(change));
    // Also runs with an empty list, so the history of an earlier episode does not linger when
    // there is none.
    if (statuses_) statuses_->setRows(std::move(rows));
    buildRecordTable();
}

void EpisodeDetailsScreen::renderInfo() {
    // Always takes the first item, because the rest move up, and stops when the layout returns
    // null. A layout item does not own its widget, so both are deleted.
    while (QLayoutItem* item = infoLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const std::optional<Episode>& episode = provider_.episode();
    // Cards are appended in call order, which is the order on screen. There are four, or five for
    // an episode marked emd.
    const auto add = [this](const char* key, std::optional<QString> value, const char* name) {
        auto* card = new NursingHeaderInfoCard(QString::fromLatin1(key), std::move(value), infoRow_);
        card->setObjectName(QString::fromLatin1(name));
        infoLayout_->addWidget(card);
    };
    // Stays without a value when the episode or its practitioner is missing; the card is added all
    // the same, so the row keeps its shape.
    std::optional<QString> practitioner;
    if (episode && episode->practitioner) practitioner = QString::fromStdString(episode->practitioner->fullName());
    add("Practitioner", practitioner, "episodePractitionerInfo");
    // The service type has no field of its own yet: only the service number is shown.
    if (episode && episode->emd.value_or(false)) {
        // An emd episode without a number still gets its card, only without a value.
        std::optional<QString> number;
        if (episode->serviceNumber) number = QString::fromStdString(*episode->serviceNumber);
        add("Emd_service_number", number, "episodeServiceNumberInfo");
    }
    const QString typeKey = EnrolledPatientDetailProvider::typeKey(episode ? episode->episodeType : std::nullopt);
    // An empty key means there is no type to name, so it is not passed to the translator.
    add("Type", typeKey.isEmpty() ? QString() : translate(typeKey), "episodeTypeInfo");
    add("Planned_start_date", edd::dateText(episode ? episode->plannedStartDate : std::nullopt), "episodeStartInfo");
    add("Planned_end_date", edd::dateText(episode ? episode->plannedEndDate : std::nullopt), "episodeEndInfo");
}

void EpisodeDetailsScreen::buildRecordTable() {
    // Runs on every render but builds once. Later changes of the provider leave the table and its
    // context as they were first made.
    if (recordSlot_) return;
    const std::optional<Episode>& episode = provider_.episode();
    const std::optional<Patient>& patient = provider_.patient();
    // Patient and episode may become available at different times; each render tries again until
    // both are there and the episode has at least one visit, which front() below relies on.
    if (!episode || !patient || episode->visits.empty()) return;
    auto* slot = new QWidget(content_);
    slot->setObjectName(QStringLiteral("episodeRecordTable"));
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    OrderTableContext context;
    context.patientId = patient->id.value_or("");
    // The first visit in the list stands as the context's single visit, while visitIds further
    // down carries the ids for the whole episode.
    context.visitId = episode->visits.front().id.value_or("");
    context.readOnly = true;
    context.patient = patient;
    context.type = "OUTPATIENT";
    context.emd = episode->emd.value_or(false);
    context.visitIds = episode->getVisitIds();
    // The order table receives only the slot and no context as an argument, so the scope is
    // attached to the slot before the table is created in it.
    new ContextScope<OrderTableContext>(slot, std::move(context));
    layout->addWidget(new EmrTable(slot));
    // Marks the table as built, which turns the test at the top into an early return from now on.
    recordSlot_ = slot;
    // Before the stretch the scrolling column ends with.
    column_->insertWidget(column_->count() - 1, slot);
}

} // namespace his

#include "moc_episode_details_screen.cpp"
