/*
 * Opens a modal dialog on a study read from JSON, shows the study's images and saves the typed
 * conclusion as a report. The constructor builds both halves and the buttons, draws the empty
 * state and starts getStudyImages, which fills links_ and clears busy_. render() brings the
 * heading, the busy mark and the pictures in line with those two fields, while a resize redraws
 * the pictures alone. After a request is awaited the dialog may be gone, so both request methods
 * check a QPointer before they touch it again.
 */
#include "ui/radiology/radiology_write_report_dialog.h"

#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/app/dialogs/radiology_dialogs.h"
#include "core/app/session_repos.h"
#include "core/app/ui_ports.h"
#include "core/app/url_opener.h"
#include "core/radiology/radiology_repo.h"
#include "core/radiology/radiology_study_actions.h"
#include "core/store/translator.h"
#include "ui/common/app_buttons.h"
#include "ui/common/app_loading.h"
#include "ui/common/app_text_fields.h"
#include "ui/common/flow_layout.h"
#include "ui/common/picture_views.h"
#include "ui/common/popup_factory.h"
#include "ui/common/screen_ports.h"
#include "ui/common/text_controller.h"
#include "ui/theme/theme.h"

// Warnings and worse are on by default for this category; debug and info messages are not.
Q_LOGGING_CATEGORY(radiologyReportLog, "his.radiology.report", QtWarningMsg)

namespace his {
namespace {
namespace HIS_LOCAL {

constexpr double kWidthFactor = 0.9;
// A share of the host's height, cut to whole pixels: a host 1000 high gives an image area of 520.
constexpr double kImagesHeight = 0.52;
constexpr int kConclusionLines = 30;

// An absent study and one that fromJson throws on end the same way, with a warning and no value.
// The exception stays in here, so open() has a single case to handle.
std::optional<RadiologyStudy> studyOf(const Json& arguments) {
    try {
        if (arguments.is_object() && arguments.contains("study") && arguments["study"].is_object())
            return RadiologyStudy::fromJson(arguments["study"]);
        qCWarning(radiologyReportLog) << "The report dialog was opened without a study";
    } catch (const std::exception& error) {
        qCWarning(radiologyReportLog) << "The report dialog's study does not read:" << error.what();
    }
    return std::nullopt;
}

// The result is empty on both paths: the dialog hands nothing back to whoever opened it by name.
QCoro::Task<std::optional<Json>> open(QWidget* parent, Json arguments) {
    std::optional<RadiologyStudy> study = studyOf(arguments);
    if (!study) co_return std::nullopt;
    auto* dialog = new RadiologyWriteReportDialog(parent, std::move(*study));
    (void)co_await showModal(dialog);
    co_return std::nullopt;
}

} // namespace HIS_LOCAL
} // namespace

// An empty description counts as absent: with description "" and modality "CT" the brackets hold
// CT. With neither, they stay empty. Static, because the constructor needs the title before study_
// exists.
QString RadiologyWriteReportDialog::titleOf(const RadiologyStudy& study) {
    const std::string what = study.studyDescription && !study.studyDescription->empty()
                                 ? *study.studyDescription
                                 : study.modality.value_or(std::string());
    return translate("Radiology") + QStringLiteral(" (") + QString::fromStdString(what) + QStringLiteral(")");
}

// The base class is initialised before the members, so titleOf reads the study before it is moved
// into study_.
RadiologyWriteReportDialog::RadiologyWriteReportDialog(QWidget* parent, RadiologyStudy study)
    : DivavEduvAlertDialog(parent, titleOf(study)), study_(std::move(study)) {
    setObjectName(QStringLiteral("radiologyWriteReportDialog"));
    setBarrierDismissible(false);
    setBodyWidthFactor(HIS_LOCAL::kWidthFactor);
    setLoading(false);
    const auto& t = theme::current();

    auto* halves = new QWidget(body());
    halves->setObjectName(QStringLiteral("radiologyReportHalves"));
    auto* row = new QHBoxLayout(halves);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(t.space.lg);
    // Both halves are added with stretch 1, so neither is favoured when the width is shared out.
    row->addWidget(buildImagesHalf(halves), 1);

    text_ = new TextController(QString(), this);
    AppFormField::Options o;
    o.label = QStringLiteral("Дүгнэлт");
    o.labelTextStyle = t.titleMedium;
    o.controller = text_;
    o.maxLines = HIS_LOCAL::kConclusionLines;
    field_ = new AppFormField(o, nullptr, halves);
    field_->setObjectName(QStringLiteral("radiologyReportConclusion"));
    row->addWidget(field_, 1, Qt::AlignTop);
    addChild(halves);

    auto* close = new AppOutlinedButton(translate("Close"), [this] { leave(); });
    close->setObjectName(QStringLiteral("radiologyReportClose"));
    save_ = new AppSolidButton(translate("Save"), [this]() -> QCoro::Task<void> { return save(); });
    save_->setObjectName(QStringLiteral("radiologyReportSave"));
    // viewImage() is a plain function; the co_return makes this lambda a coroutine, as its Task
    // return type needs.
    viewer_ = new AppSolidButton(translate("Viewer"), [this]() -> QCoro::Task<void> {
        viewImage();
        co_return;
    });
    viewer_->setObjectName(QStringLiteral("radiologyReportViewer"));
    setActions({close, save_, viewer_});
    // Shows the state before any reply: a count of 0 and the busy mark. It must follow
    // buildImagesHalf, which makes the widgets it writes to. For a study without a UID the load
    // that starts next ends inside this constructor, before a caller can connect to imagesLoaded;
    // isBusy() is false by then.
    render();
    (void)getStudyImages();
}

QWidget* RadiologyWriteReportDialog::buildImagesHalf(QWidget* parent) {
    const auto& t = theme::current();
    auto* half = new QWidget(parent);
    half->setObjectName(QStringLiteral("radiologyReportImagesHalf"));
    auto* column = new QVBoxLayout(half);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(t.space.sm);
    heading_ = new QLabel(half);
    heading_->setObjectName(QStringLiteral("radiologyReportImagesHeading"));
    heading_->setFont(theme::fontFor(t, t.titleMedium));
    column->addWidget(heading_);
    busyMark_ = new AppLoadingAnimation(48, 48, half);
    busyMark_->setObjectName(QStringLiteral("radiologyReportImagesBusy"));
    column->addWidget(busyMark_, 0, Qt::AlignLeft);
    scroll_ = new QScrollArea(half);
    scroll_->setObjectName(QStringLiteral("radiologyReportImages"));
    // Lets the box take the viewport's width, the width in which the flow layout wraps its
    // pictures; sideways scrolling is off. The area's height is set later, in hostResized.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setFrameShape(QFrame::NoFrame);
    imagesBox_ = new QWidget(scroll_->viewport());
    imagesBox_->setObjectName(QStringLiteral("radiologyReportImagesBox"));
    flow_ = new FlowLayout(imagesBox_, t.space.sm, t.space.sm);
    scroll_->setWidget(imagesBox_);
    column->addWidget(scroll_);
    return half;
}

// Read from the layout rather than from links_, so it is empty while no width is known, even when
// links have arrived.
QList<QWidget*> RadiologyWriteReportDialog::pictures() const {
    QList<QWidget*> out;
    for (int i = 0; i < flow_->count(); ++i)
        if (QWidget* w = flow_->itemAt(i)->widget()) out << w;
    return out;
}

QCoro::Task<void> RadiologyWriteReportDialog::getStudyImages() {
    const std::string uid = study_.studyInstanceUid.value_or(std::string());
    // Nothing to ask for without a UID. The busy mark still goes and imagesLoaded is still
    // emitted, so a listener sees the same end as after a request.
    if (uid.empty()) {
        busy_ = false;
        render();
        emit imagesLoaded();
        co_return;
    }
    QPointer<RadiologyWriteReportDialog> self(this);
    ResponseHelper<std::vector<std::string>> reply = co_await FileRepoImpl::instance().studyImages(uid);
    if (!self) co_return;
    // A reply without a result becomes an empty list, and the heading then counts 0.
    self->links_ = reply.result.value_or(std::vector<std::string>());
    self->busy_ = false;
    self->render();
    emit self->imagesLoaded();
}

QCoro::Task<void> RadiologyWriteReportDialog::save() {
    // Asked first: with no practitioner logged in, no request is sent and saved(false) is the only
    // signal.
    const std::optional<std::string> practitionerId = RadiologyStudyActions::loggedPractitionerId();
    if (!practitionerId) {
        (void)Ports::popup().error(QStringLiteral("User not logged in"));
        emit saved(false);
        co_return;
    }
    QPointer<RadiologyWriteReportDialog> self(this);
    // Built before the wait, so text typed while the request runs is not part of this report.
    const CreateBodyRadiologyStudyReport body =
        RadiologyStudyActions::reportBody(study_, text_->text().toStdString(), *practitionerId);
    const ResponseHelper<RadiologyStudyReport> reply = co_await RadiologyRepoImpl::createRadiologyStudyReport(body);
    // A dialog closed during the request gives neither a popup nor a signal.
    if (!self) co_return;
    if (reply.isSuccess) {
        (void)Ports::popup().success(QStringLiteral("Radiology_report_created"));
    } else {
        const QString message = PopupFactory::failureText(reply.meta(), "Error");
        (void)Ports::popup().error(message);
    }
    emit self->saved(reply.isSuccess);
}

// Does nothing when the study yields no viewer address.
void RadiologyWriteReportDialog::viewImage() {
    if (const std::optional<QUrl> url = RadiologyStudyActions::viewerUrl(study_)) (void)urlOpener().open(*url);
}

void RadiologyWriteReportDialog::hostResized(const QSize& size) {
    DivavEduvAlertDialog::hostResized(size);
    window_ = size;
    scroll_->setFixedHeight(int(size.height() * HIS_LOCAL::kImagesHeight));
    // Compared in whole quarters, so small resizes keep the pictures: 1200 and 1203 both give 300,
    // while 1204 gives 301 and rebuilds them. window_ is stored above because renderPictures reads
    // it.
    if (size.width() / 4 != pictureWidth_) renderPictures();
}

void RadiologyWriteReportDialog::render() {
    heading_->setText(translate("Images") + QStringLiteral(" (") + QString::number(links_.size()) + QStringLiteral(")"));
    busyMark_->setVisible(busy_);
    renderPictures();
}

void RadiologyWriteReportDialog::renderPictures() {
    // takeAt hands the item over to the caller, and deleting an item does not delete its widget,
    // so both are deleted here.
    while (QLayoutItem* item = flow_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Before the first hostResized, window_ is invalid and the host window's size stands in. With
    // no host window the width is -1, and -1 / 4 is 0, so no picture is made; a later resize to
    // 800 gives 200, differs from 0 and builds them.
    const QSize window = window_.isValid() ? window_ : (hostWindow() ? hostWindow()->size() : QSize());
    pictureWidth_ = window.width() / 4;
    if (pictureWidth_ <= 0) return;
    for (const std::string& link : links_) {
        auto* picture = new NetworkPicture(QUrl(QString::fromStdString(link)), pictureWidth_, 0, imagesBox_);
        picture->setObjectName(QStringLiteral("radiologyReportPicture"));
        picture->setFixedWidth(pictureWidth_);
        flow_->addWidget(picture);
    }
}

void registerRadiologyWriteReportDialog(DialogRegistry& dialogs) {
    // open() takes the arguments by value, so its coroutine does not depend on this reference
    // after it first suspends.
    dialogs.add(radiology_dialogs::kWriteReport, [](QWidget* parent, const Json& arguments) {
        return HIS_LOCAL::open(parent, arguments);
    });
}

} // namespace his

#include "moc_radiology_write_report_dialog.cpp"
